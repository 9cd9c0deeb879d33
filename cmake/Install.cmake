# The installed layout: programs in bin/, the archiver in lib/cleavix/, read-only
# data in share/cleavix/. The programs find their data and library relative to
# their own location, so any prefix and a DESTDIR staging work.

# CLEAVIX_LIB_DIR (lib/cleavix) is set by the top-level CMakeLists.txt, since
# the platform layer compiles the installed folder in.

# The programs and the read-only data are installed by their own folders;
# the archiver and its tool are installed here because lib/cleavix/ is a
# layout decision of the whole program, not of the library.
if(TARGET cleavix-lha)
  install(TARGETS cleavix-lha RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET unlha32)
  install(TARGETS unlha32 LIBRARY DESTINATION ${CLEAVIX_LIB_DIR} NAMELINK_SKIP)
endif()

# The shipped binaries, by their place under the prefix.
set(cleavix_binaries ${CMAKE_INSTALL_BINDIR}/cleavix-cli ${CMAKE_INSTALL_BINDIR}/cleavix-lha
                     ${CLEAVIX_LIB_DIR}/libunlha32.so)
if(TARGET cleavix)
  list(APPEND cleavix_binaries ${CMAKE_INSTALL_BINDIR}/cleavix)
endif()

# A stripped installation (cmake --install --strip, and the package) also
# loses the compilers' notes, which a plain strip keeps, as Debian's own
# packages do. This runs after every folder has installed its programs.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(binary ${cleavix_binaries})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# Desktop integration, where the desktop program is built: the entry, the
# MIME type of the set file, the AppStream metadata and the icon at each
# hicolor size, rendered from the one SVG source.
if(TARGET cleavix)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/cleavix.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/cleavix-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME cleavix.xml)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/net.example.morvane.cleavix.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  include(${CMAKE_CURRENT_LIST_DIR}/Icons.cmake)
endif()

# Completion for bash (loaded on demand by the command's name) and zsh.
foreach(program cleavix-cli cleavix-lha)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/${program}.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME ${program})
  install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/_${program}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
endforeach()

# Manual pages, compressed as Debian wants them.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page cleavix.1 cleavix-cli.1 cleavix-lha.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
# The package's maintainer, named here once: the control file and the
# changelog's signature take it from here.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Cleavix Developers <cleavix@morvane.example.net>")
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/man/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(man_pages ALL DEPENDS ${man_pages} ${CMAKE_BINARY_DIR}/man/changelog.gz)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${CMAKE_BINARY_DIR}/man/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/cleavix)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME cleavix)

# Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME cleavix)
set(CPACK_PACKAGE_VENDOR "Cleavix Developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut files into pieces for removable media and join them back")
# Plain paragraphs; CPack indents the lines and marks the empty one.
file(READ ${PROJECT_SOURCE_DIR}/resources/debian/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
if(CLEAVIX_HOME_PAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CLEAVIX_HOME_PAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies on shared libraries are found by dpkg-shlibdeps, run by
# cmake/DebianDepends.cmake rather than by CPack: CPack's own run also makes
# maintainer scripts that call ldconfig for any library under lib/, although
# the archiver is private, has no soname and is loaded by its path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
set(CPACK_CLEAVIX_BINARIES)
foreach(binary ${cleavix_binaries})
  get_filename_component(name ${binary} NAME)
  list(APPEND CPACK_CLEAVIX_BINARIES ${CMAKE_BINARY_DIR}/bin/${name})
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, xdg-utils, qt6-translations-l10n")
# A join rebuilds lost pieces from the recovery volumes with par2; a set
# that needs no rebuild never runs it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "par2")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
