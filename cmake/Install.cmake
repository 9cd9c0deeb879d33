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

# A stripped installation (cmake --install --strip) also loses the
# compilers' notes, which a plain strip keeps, as dh_strip does for the
# Debian packages. This runs after every folder has installed its programs.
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
set(man_pages)
foreach(page cleavix-cli.1 cleavix-lha.1 cleavix.1)
  if(page STREQUAL "cleavix.1" AND NOT TARGET cleavix)
    continue()
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian packages are built from debian/ by dpkg-buildpackage
# (scripts/package.sh), which installs this layout and shares it out.
