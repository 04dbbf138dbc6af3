# pindrel_include_prefix(TARGET PREFIX [HEADERS name.h ...]): TARGET's headers are included as
# "PREFIX/name.h", by the target itself and by what links with it, and by nothing else. The
# library's folder (or only the HEADERS named) is seen through a directory of the target's own in
# the build tree, so that no include path holds the repository root and an include of a folder the
# target does not depend on fails to compile.
function(pindrel_include_prefix target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" HEADERS)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${root}/${prefix})
    foreach(header ${arg_HEADERS})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${prefix}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${prefix} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${prefix} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
