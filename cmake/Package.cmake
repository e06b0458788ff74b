# Install rules (`cmake --install`, any prefix) and the Debian package (`cpack --preset release`).
# The layout: bin/fruvia, bin/fruvia-server, share/fruvia/ (the asset tree, the server's default
# conditions in server/), the desktop entry, AppStream metadata, hicolor icons and man pages.
set(FRUVIA_RELEASE_DATE "2026-12-25" CACHE STRING "Date of this version's release (YYYY-MM-DD)")
set(FRUVIA_PACKAGE_MAINTAINER "Tavrik <fruvia@tavrik.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)

configure_file(${_pkg}/app.desktop.in ${_out}/${FRUVIA_APP_ID}.desktop @ONLY)
configure_file(${_pkg}/app.metainfo.xml.in ${_out}/${FRUVIA_APP_ID}.metainfo.xml @ONLY)
configure_file(${_pkg}/fruvia.6 ${_out}/man/fruvia.6 @ONLY)
configure_file(${_pkg}/fruvia-server.6 ${_out}/man/fruvia-server.6 @ONLY)

# Icons: the PNG sizes drawn from the SVG source by the asset generator; the SVG is the
# scalable icon as it stands.
set(_icon_svg ${PROJECT_SOURCE_DIR}/assets/art/app/icon.svg)
set(_icons)
foreach(size 64 128 256 512)
  set(png ${_out}/icons/hicolor/${size}x${size}/apps/${FRUVIA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:fruvia_assetgen>
            sprite --svg ${_icon_svg} --art-root ${PROJECT_SOURCE_DIR}/assets/art --out ${png}
            --size ${size}x${size}
    DEPENDS ${_icon_svg} fruvia_assetgen COMMENT "icon ${size}x${size}" VERBATIM)
  list(APPEND _icons ${png})
endforeach()
add_custom_target(fruvia_icons ALL DEPENDS ${_icons})

install(TARGETS fruvia fruvia-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# build/<preset>/assets is also CMake's build folder of assets/: its own files stay behind.
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${FRUVIA_INSTALL_ASSETDIR}
        PATTERN CMakeFiles EXCLUDE PATTERN artdeps EXCLUDE PATTERN Makefile EXCLUDE
        PATTERN "*.cmake" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/server/conditions.json
        DESTINATION ${FRUVIA_INSTALL_ASSETDIR}/server)
install(FILES ${_out}/${FRUVIA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_out}/${FRUVIA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${_out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${FRUVIA_APP_ID}.svg)
install(FILES ${_out}/man/fruvia.6 ${_out}/man/fruvia-server.6
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The .deb: its dependencies come from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fruvia)
set(CPACK_PACKAGE_VENDOR Tavrik)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual physics puzzle game of dropping and merging fruits")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/tavrik/fruvia)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${FRUVIA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description below the summary line; CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[Steer a fruit along the top of a tall container and drop it: two equal
fruits that touch merge into the next kind and score. Props, a garden
whose tree grows with fertilizer, daily sign-in and online rewards sit
around the board. Includes fruvia-server, the small game server.]])
include(CPack)
