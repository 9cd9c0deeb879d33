# The desktop program's icon at every hicolor size a desktop asks for,
# rendered at build time from the one SVG source, and the source itself as
# the scalable one. The program's own 48x48 image in share/cleavix/ is kept
# in the repository (resources/images/render.sh).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_source ${PROJECT_SOURCE_DIR}/resources/images/icon112.svg)
set(rendered_icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(OUTPUT ${folder}/cleavix.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${folder}/cleavix.png ${icon_source}
    DEPENDS ${icon_source} VERBATIM)
  list(APPEND rendered_icons ${folder}/cleavix.png)
  install(FILES ${folder}/cleavix.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(cleavix_icons ALL DEPENDS ${rendered_icons})
install(FILES ${icon_source} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
        RENAME cleavix.svg)
