# End-to-end tests of the Linux program: the real dotwander on Xvfb, with
# picom, without a compositor and under openbox (tests/e2e/test_x11_*.py,
# the dialog's apart), and in GNOME's Wayland session (test_gnome_*.py).
# Cross-built for 64-bit ARM, the program and the test tools are arm64 too
# and run under the emulator against the build machine's X server.
if(NOT WIN32 AND DOTWANDER_BUILD_APP)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DOTWANDER_E2E_XCB REQUIRED IMPORTED_TARGET xcb xcb-shape)

  set(DOTWANDER_E2E_TOOLS_DIR ${CMAKE_BINARY_DIR}/tests/e2e-tools)
  add_executable(x11_probe ${PROJECT_SOURCE_DIR}/tests/e2e/tools/X11Probe.cpp)
  target_link_libraries(x11_probe PRIVATE PkgConfig::DOTWANDER_E2E_XCB dotwander_warnings)
  # It shares the platform's xcb helpers (a header only) and nothing else.
  target_include_directories(x11_probe PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/linux)
  add_executable(compose_frames ${PROJECT_SOURCE_DIR}/tests/e2e/tools/ComposeFrames.cpp)
  target_link_libraries(compose_frames PRIVATE dotwander_core dotwander_sprite_table
    dotwander_warnings)
  # One ladybug window through the X11 backend, with a picture of any density.
  add_executable(x11_ladybug_window ${PROJECT_SOURCE_DIR}/tests/e2e/tools/X11LadybugWindowShow.cpp)
  target_link_libraries(x11_ladybug_window PRIVATE dotwander_linux_x11 dotwander_core
    dotwander_sprite_table dotwander_warnings)
  set_target_properties(x11_probe compose_frames x11_ladybug_window PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${DOTWANDER_E2E_TOOLS_DIR})
  # Preloaded by the idle tests to hold run mode while it starts.
  add_library(run_mode_hold MODULE ${PROJECT_SOURCE_DIR}/tests/e2e/tools/RunModeHold.cpp)
  target_link_libraries(run_mode_hold PRIVATE dotwander_warnings)
  set_target_properties(run_mode_hold PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
    ${DOTWANDER_E2E_TOOLS_DIR})

  if(CMAKE_CROSSCOMPILING)
    # The harness starts programs by path; a script of the same name that
    # execs the emulator (same process, same pid) stands in for each. bash,
    # not dash: dash cannot read a script under `ulimit -n 8`, which a test
    # sets.
    set(DOTWANDER_E2E_TOOLS_DIR ${CMAKE_BINARY_DIR}/tests/e2e-emulated)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    foreach(target dotwander x11_probe compose_frames x11_ladybug_window)
      file(GENERATE OUTPUT ${DOTWANDER_E2E_TOOLS_DIR}/${target}
        CONTENT "#!/bin/bash\nexec ${emulator} '$<TARGET_FILE:${target}>' \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    endforeach()
    set(env "DOTWANDER_EXE=${DOTWANDER_E2E_TOOLS_DIR}/dotwander;DOTWANDER_EMULATOR=${emulator}")
  else()
    set(env "DOTWANDER_EXE=$<TARGET_FILE:dotwander>")
  endif()

  dotwander_add_e2e_modules("test_x11_*.py" 300
    "${env};DOTWANDER_E2E_TOOLS=${DOTWANDER_E2E_TOOLS_DIR}" EXCLUDE "test_x11_dialog*.py")
  dotwander_add_e2e_modules("test_gnome_*.py" 300
    "${env};DOTWANDER_E2E_TOOLS=${DOTWANDER_E2E_TOOLS_DIR}")
endif()
