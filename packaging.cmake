# The packages: on Windows a ZIP archive of the flat folder (`cpack -G ZIP`, as
# scripts/make-windows-zips makes it), stripped; else the Debian package, made by `cpack -G DEB` in
# a build configured as scripts/make-deb does: /usr/lib/pindrel/ holds the program, its toolkit and
# its box module, /usr/bin/pindrel links to it, and the settings are the conffile
# /etc/pindrel/pindrel.ini, linked beside the program.
if(WIN32)
  set(CPACK_PACKAGE_NAME pindrel)
  set(CPACK_PACKAGE_VENDOR "pindrel developers")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME pindrel-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME pindrel-${PROJECT_VERSION}-win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  # Unzipped into the folder the user chose, the files are there, not in a folder of the archive's.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

set(CPACK_PACKAGE_NAME pindrel)
set(CPACK_PACKAGE_VENDOR "pindrel developers")
set(CPACK_PACKAGE_CONTACT "pindrel developers <pindrel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "make a Start-menu entry from a section of pindrel.ini
pindrel reads a link title, a link location and a program group from one
section of its settings file, and makes the group and the link in the user's
applications menu, as freedesktop menu entries that GNOME and other desktops
show. Each value it cannot read is reported, and the run goes on.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/pindrel")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Written out, not computed: computing them would make the box module's GTK a hard dependency,
# and pindrel works without it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgtk-3-0, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(NOT PINDREL_DEBIAN_PACKAGE)
  include(CPack)
  return()
endif()

set(conffiles ${CMAKE_BINARY_DIR}/debian/conffiles)
file(WRITE ${conffiles} "${CMAKE_INSTALL_FULL_SYSCONFDIR}/pindrel/pindrel.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${conffiles})

# What Debian asks of every package: its copyright and changelog, and man pages compressed.
find_program(GZIP gzip REQUIRED)
set(doc ${CMAKE_BINARY_DIR}/debian)
add_custom_command(OUTPUT ${doc}/changelog.gz ${doc}/pindrel.1.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${doc}/changelog.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/pindrel.1 > ${doc}/pindrel.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_SOURCE_DIR}/docs/pindrel.1)
add_custom_target(debian_docs ALL DEPENDS ${doc}/changelog.gz ${doc}/pindrel.1.gz)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${doc}/pindrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

include(CPack)
