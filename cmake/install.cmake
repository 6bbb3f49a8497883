# `cmake --install` lays the game out as a desktop game: executables in bin/, the game's data
# (made at build time into the build tree's share/) beside them in share/, a menu entry and
# its icon. The game finds its data from its own executable's folder, wherever it is installed.
include(GNUInstallDirs)
install(TARGETS sprint sprint-sim sprint-prefs sprint-board
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/ DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/sprint.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
