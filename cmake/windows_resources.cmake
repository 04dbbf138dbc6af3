# The resources of the Windows files: a version, the program's icon and an application manifest
# (resources/windows/), compiled by windres into `target`.
enable_language(RC)
set(PINDREL_RESOURCES ${PROJECT_SOURCE_DIR}/resources/windows)
set(PINDREL_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," PINDREL_VERSION_COMMAS ${PINDREL_VERSION_QUAD})
set(PINDREL_MANIFEST ${CMAKE_BINARY_DIR}/resources/pindrel.manifest)
configure_file(${PINDREL_RESOURCES}/pindrel.manifest ${PINDREL_MANIFEST} @ONLY)

# `kind` APP or DLL: a program's manifest is resource 1, a library's 2.
function(pindrel_windows_resources target file_name description kind)
  set(PINDREL_FILE_NAME ${file_name})
  set(PINDREL_INTERNAL_NAME ${target})
  set(PINDREL_FILE_DESCRIPTION ${description})
  set(PINDREL_FILE_TYPE VFT_${kind})
  if(kind STREQUAL APP)
    set(PINDREL_MANIFEST_ID 1)
  else()
    set(PINDREL_MANIFEST_ID 2)
  endif()
  set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  configure_file(${PINDREL_RESOURCES}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${PINDREL_RESOURCES}/pindrel.ico;${PINDREL_MANIFEST}")
endfunction()
