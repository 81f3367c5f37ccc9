# Installation of the Linux client and its Debian package (CPack DEB),
# included at the end of the root CMakeLists.txt. The Windows build made
# here returns before that; other systems get nothing from this file.
#
# The package holds bin/trevo (the GeoIP sample and every other asset are
# compiled into it), the desktop entry that declares the client's URL scheme
# and the icon. scripts/package-deb.sh builds and checks it.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(GNUInstallDirs)

# "install" and cpack build only what they install (the script builds the
# client alone), not the tests, benchmarks and stand-ins of "all".
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

install(TARGETS trevo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The entry as written in packaging/linux, with the build's URL scheme.
file(READ ${CMAKE_SOURCE_DIR}/packaging/linux/trevo.desktop _trevo_desktop)
string(REPLACE "x-scheme-handler/trevoofficial;" "x-scheme-handler/${TREVO_URL_SCHEME};" _trevo_desktop "${_trevo_desktop}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/trevo.desktop CONTENT "${_trevo_desktop}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/trevo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME trevo.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevo)
set(CPACK_PACKAGE_VERSION ${TREVO_VERSION_NAME})
set(CPACK_PACKAGE_VENDOR "Trevo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trevo network accelerator")
set(CPACK_PACKAGE_DESCRIPTION "Desktop client of the Trevo network-acceleration service.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trevo developers <dev@trevo.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TREVO_BUILD_NUMBER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binary links come from dpkg-shlibdeps; the QML modules
# and the SVG image plugin (libqt6svg6) are loaded at run time, so they are
# named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-cjk")
include(CPack)
