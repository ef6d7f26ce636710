# Two .debs from one build. brindova: the game, its media and its desktop integration, which is
# all a player needs; the result coder's headers and link for developers (the component
# "development") stay out. The libraries it links are found by dpkg-shlibdeps; what it loads at
# run time (the GStreamer plugins that play the intro and reach the sound server, Qt's Russian
# texts) is declared here. brindova-results: the results server and its systemd service, for a
# collector's server, which needs none of the game's Qt or media.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL game debian-game-program results-server debian-results-service)
set(CPACK_COMPONENT_GAME_GROUP brindova)
set(CPACK_COMPONENT_DEBIAN-GAME-PROGRAM_GROUP brindova)
set(CPACK_COMPONENT_RESULTS-SERVER_GROUP brindova-results)
set(CPACK_COMPONENT_DEBIAN-RESULTS-SERVICE_GROUP brindova-results)
set(CPACK_PACKAGE_NAME brindova)
set(CPACK_DEBIAN_BRINDOVA_PACKAGE_NAME brindova)
set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_NAME brindova-results)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BRINDOVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRINDOVA_MAINTAINER}")
# Each package's description, its summary on the first line. CPack puts a project-wide summary
# before every package's own unless it is CPack's default one, which is therefore set.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_BRINDOVA_DESCRIPTION "memory game of coloured figures
A memory game for one player, with Russian texts. A row of four to six
coloured figures fades in; a question about the row appears and the figures
fade out. Answer by clicking the right figures in a grid of sixteen before
the 90-second clock runs out. At the end the game shows a result code that
carries the score; brindova-code decodes it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The result coder's library is the game's own, not one other packages link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/resultcoder)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_BRINDOVA_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_BRINDOVA_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-translations-l10n")

set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_SECTION web)
set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_SOURCE brindova)
set(CPACK_DEBIAN_BRINDOVA-RESULTS_DESCRIPTION "results server of the Brindova memory game
A collector's server for studies with the Brindova game: it hands out study
links, opens a session for every game played through one, replays each game's
log with the game's own rules and answers a verified result with a result
code signed by its key. Collectors see and export the results in a web view.
The package runs it as a hardened systemd service under a user of its own.")
# adduser makes the server's user (deb-systemd-helper, which enables the service, is essential).
set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_DEPENDS adduser)
set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/results/conffiles
  ${CMAKE_CURRENT_LIST_DIR}/results/postinst
  ${CMAKE_CURRENT_LIST_DIR}/results/prerm
  ${CMAKE_CURRENT_LIST_DIR}/results/postrm)
set(CPACK_DEBIAN_BRINDOVA-RESULTS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
