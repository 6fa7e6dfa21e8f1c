# What `cmake --install` puts on a system, and the Debian package made of it with CPack.
#
# The executable, the desktop entry, the application icon in the hicolor theme (the source SVG as
# the scalable one, the drawn PNGs at each size) and the AppStream metadata. Nothing else of the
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
