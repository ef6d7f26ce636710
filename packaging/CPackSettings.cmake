# The .deb: the game, its media and its desktop integration, which is all a player needs; the
# result coder's headers and link for developers (the component "development") stay out. The
# libraries it links are found by dpkg-shlibdeps; what it loads at run time (the GStreamer plugins
# that play the intro and reach the sound server, Qt's Russian texts) is declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL game debian-game-program)
set(CPACK_PACKAGE_NAME brindova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BRINDOVA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRINDOVA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory game of coloured figures")
set(CPACK_PACKAGE_DESCRIPTION "A memory game for one player, with Russian texts. A row of four to six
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-translations-l10n")
include(CPack)
