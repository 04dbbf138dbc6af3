# pindrel_include_prefix(TARGET PREFIX [DIRECTORY DIR] [HEADERS name.h ...]): TARGET's headers
# are included as "PREFIX/name.h", by the target itself and by what links with it, and by nothing
# else. The library's folder DIR (by default the current source folder), or only the HEADERS named
# in it, is seen through a directory of the target's own in the build tree, so that no include path
# holds the repository root and an include of a folder the target does not depend on fails to
# compile.
function(pindrel_include_prefix target prefix)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "DIRECTORY" "HEADERS")
  if(NOT arg_DIRECTORY)
    set(arg_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  get_filename_component(source ${arg_DIRECTORY} ABSOLUTE)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  if(arg_HEADERS)
    file(MAKE_DIRECTORY ${root}/${prefix})
    foreach(header ${arg_HEADERS})
      file(CREATE_LINK ${source}/${header} ${root}/${prefix}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${prefix} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${prefix} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
