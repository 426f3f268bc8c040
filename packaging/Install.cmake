# Installing the Linux program with its desktop entry, icons, manual page
# and licence, and the Debian package built from that installation by CPack.
if(WIN32 OR NOT DOTWANDER_BUILD_APP)
  return()
endif()
include(GNUInstallDirs)

install(TARGETS dotwander RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/dotwander.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 48)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icon/dotwander-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME dotwander.png)
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dotwander)
set(CPACK_PACKAGE_VENDOR "Dotwander")
set(CPACK_PACKAGE_CONTACT "Dotwander maintainers <maintainers@dotwander.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DOTWANDER_DEBIAN_REVISION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Natively CPack asks dpkg for the architecture, which is the build
# machine's; a cross build names its target's.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
# A desktop toy and screen saver for graphical sessions, not a game: Debian
# files such programs under x11, whatever display system they draw on.
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DOTWANDER_HOME_PAGE}")
set(CPACK_PACKAGE_DESCRIPTION
    "Each ladybug is a small borderless window with per-pixel transparency, so\n\
the desktop and the programs under it stay visible and usable. Run it as a\n\
screen saver with dotwander /s, or show its settings with dotwander /c.")
# The library packages come from the binary's own needs; the Qt platform
# plugins that draw on X and on Wayland (the dialog there) are loaded at run
# time, so dpkg-shlibdeps cannot see them.
# Cross-built for 64-bit ARM, dpkg-shlibdeps reads the arm64 libraries that
# multiarch installed (their directories are in ld.so.conf, their packages in
# dpkg's database) just as it reads the amd64 ones natively.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
