# The idle watcher's desktop integration: an XDG autostart entry installed
# disabled (in share/dotwander, where `dotwander --idle-autostart on` copies
# it from) and a systemd user unit. The build folder gets the entry beside
# the program, so that the option works there too.
if(WIN32 OR NOT DOTWANDER_BUILD_APP)
  return()
endif()
include(GNUInstallDirs)

set(DOTWANDER_IDLE_ENTRY ${CMAKE_CURRENT_LIST_DIR}/idle/dotwander-idle.desktop)
configure_file(${DOTWANDER_IDLE_ENTRY} ${CMAKE_BINARY_DIR}/dotwander-idle.desktop COPYONLY)
install(FILES ${DOTWANDER_IDLE_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/dotwander)
# systemd looks for user units in lib/systemd/user of /usr and /usr/local,
# never in a multiarch library folder.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/idle/dotwander-idle.service
        DESTINATION lib/systemd/user)
