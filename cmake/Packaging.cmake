# Debian packages made with CPack, one per program:
#   vezed       the client, the launcher its desktop entry starts, the icon, and vezed-cli
#               with its manual page and bash completion (install rules in tools/vezed-cli)
#   vezude-sim  the simulator and the update tree it serves for the demo
# `cmake --build --preset release --target package` writes both .deb files into the build
# tree. Only these programs have install rules; tests, benchmarks and the other tools stay out.
include(GNUInstallDirs)

install(TARGETS vezed RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vezed)
# Started from the menu, the client works in the user's data folder, not the home folder.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/vezed-launcher DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vezed)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vezed.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT vezed)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vezed.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT vezed)

install(TARGETS vezude-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vezude-sim)
# Whatever the build publishes for the demo (project packages, descriptors, the language
# pack) goes along as it is.
install(DIRECTORY ${VEZED_UPDATE_TREE}/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vezude-sim/update-tree COMPONENT vezude-sim)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VeZED")
set(CPACK_PACKAGE_CONTACT "VeZED developers <dev@vezed.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL vezed vezude-sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binaries link come from dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_VEZED_PACKAGE_NAME vezed)
set(CPACK_DEBIAN_VEZED_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_VEZED_DESCRIPTION "operator client for ze-vezude automation servers
VeZED finds ze-vezude server applications on the local network, keeps the
variables of one server service in step with the operator's pages, and
downloads and shows the operator's user project in a Qt Quick window.")
# What is loaded at run time must be named by hand, since dpkg-shlibdeps cannot see it: libcurl,
# loaded at the first download, libminizip1, loaded at the first archive unpacked, libssl3's
# libcrypto and libsqlite3, which vezed-cli loads at their first use, and the QML modules the program's pages and the user projects
# import (QtQuick, QtQuick.Controls, and QtQuick.Layouts for the reference project's pages) with
# the modules those import in turn (QtQml with Models and WorkerScript; the Basic style's
# Templates).
set(CPACK_DEBIAN_VEZED_PACKAGE_DEPENDS
  "libcurl4, libminizip1, libssl3, libsqlite3-0, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-templates")

set(CPACK_DEBIAN_VEZUDE-SIM_PACKAGE_NAME vezude-sim)
set(CPACK_DEBIAN_VEZUDE-SIM_PACKAGE_SECTION net)
set(CPACK_COMPONENT_VEZUDE-SIM_DESCRIPTION "simulated ze-vezude automation server for VeZED
A stand-in for a ze-vezude server: the framed text protocol service with a
pump-and-tank model, discovery answers, and an update server publishing the
demo project and the VeZED language pack from
/usr/share/vezude-sim/update-tree.")

include(CPack)
