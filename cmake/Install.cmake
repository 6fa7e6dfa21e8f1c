# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What `cmake --install` puts on a system, and the Debian package made of it with CPack.
#
# The executable, the desktop entry, the application icon in the hicolor theme (the source SVG as
# the scalable one, the drawn PNGs at each size), the AppStream metadata and the
# copyright file that Debian packages carry. Nothing else of the
# build (stand-in, tools, tests) is installed.
set(NUBESKA_RELEASE_DATE "2026-12-15")

include(GNUInstallDirs)

install(TARGETS nubeska RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" BUNDLE DESTINATION .)

# The id and the title come from the build settings (cmake/BuildSettings.cmake).
configure_file("${PROJECT_SOURCE_DIR}/data/nubeska.desktop.in"
               "${PROJECT_BINARY_DIR}/data/${NUBESKA_APP_ID}.desktop" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/data/${NUBESKA_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

configure_file("${PROJECT_SOURCE_DIR}/data/nubeska.metainfo.xml.in"
               "${PROJECT_BINARY_DIR}/data/${NUBESKA_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/data/${NUBESKA_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

configure_file("${PROJECT_SOURCE_DIR}/data/copyright.in" "${PROJECT_BINARY_DIR}/data/copyright"
               @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/data/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/nubeska")

install(FILES "${PROJECT_SOURCE_DIR}/assets/icons/app/${NUBESKA_APP_ID}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size IN LISTS NUBESKA_APP_ICON_SIZES)
    install(FILES "${PROJECT_BINARY_DIR}/assets/drawn/icons/app/${size}x${size}/${NUBESKA_APP_ID}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "nubeska")
set(CPACK_PACKAGE_VENDOR "brannik")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "48-hour meteogram of the UM weather model")
# The extended description under the summary line, in lines short enough for package tools.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop weather application with a Russian user interface. For one city
at a time it shows the 48-hour meteogram that the forecast service publishes
for its UM model: temperature, precipitation, wind, pressure and cloud cover
in one chart, from the latest model run.

Favourite cities are one click or key away; the chart zooms and pans with the
mouse, a trackpad, a touchscreen or the keyboard; wide windows show the legend
beside the chart.")
set(CPACK_PACKAGE_CONTACT "${SUPPORT_EMAIL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
# The libraries' packages come from what the executable links (dpkg-shlibdeps); Qt's platform
# plugins and the fonts are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-noto-color-emoji")
set(CPACK_STRIP_FILES ON)
include(CPack)
