# Where `cmake --install` puts things (GNU layout under any prefix). The programs find their data
# relative to their own folder, so an installed tree can be moved as a whole.
include(GNUInstallDirs)
set(FRUVIA_APP_ID "io.github.tavrik.Fruvia")
set(FRUVIA_INSTALL_ASSETDIR ${CMAKE_INSTALL_DATADIR}/fruvia)
file(RELATIVE_PATH FRUVIA_ASSETS_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/fruvia)
