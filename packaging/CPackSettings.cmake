# The .deb: one package with the game, its media and its desktop integration. The libraries it
# links are found by dpkg-shlibdeps; what it loads at run time (the GStreamer plugins that play
# the intro and reach the sound server) is declared here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brindova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory game of coloured figures")
set(CPACK_PACKAGE_DESCRIPTION "A row of four to six coloured figures fades in; answer a question about it by clicking figures in a grid before the 90-second clock runs out. Texts in Russian.")
set(CPACK_PACKAGE_CONTACT "Brindova developers <brindova@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
