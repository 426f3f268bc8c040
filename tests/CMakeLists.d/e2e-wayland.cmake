# End-to-end tests of the program on a headless sway, KWin or GNOME Shell
# (tests/e2e/test_wayland_*.py), with test tools of their own: a virtual
# keyboard and pointer (on KWin, its fake input; on GNOME Shell, mutter's
# RemoteDesktop API through tools/gnome_remote_input.py) kept open for a
# whole test, and a native window that records the keys and clicks it gets.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  include(${PROJECT_SOURCE_DIR}/cmake/WaylandProtocols.cmake)
  set(DOTWANDER_E2E_PROTOCOLS ${PROJECT_SOURCE_DIR}/tests/e2e/tools/protocols)
  dotwander_wayland_protocol(dotwander_e2e_input_protocols
    ${DOTWANDER_E2E_PROTOCOLS}/virtual-keyboard-unstable-v1.xml
    ${DOTWANDER_E2E_PROTOCOLS}/wlr-virtual-pointer-unstable-v1.xml)
  # KWin has no virtual keyboard or pointer; its own fake input stands in.
  find_path(DOTWANDER_E2E_PLASMA_PROTOCOLS fake-input.xml
            PATHS /usr/share/plasma-wayland-protocols REQUIRED)
  dotwander_wayland_protocol(dotwander_e2e_kwin_protocols
    ${DOTWANDER_E2E_PLASMA_PROTOCOLS}/fake-input.xml)
  pkg_check_modules(DOTWANDER_E2E_XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_executable(wayland_input ${PROJECT_SOURCE_DIR}/tests/e2e/tools/WaylandInput.cpp)
  target_link_libraries(wayland_input PRIVATE dotwander_e2e_input_protocols
    PkgConfig::DOTWANDER_E2E_XKBCOMMON dotwander_warnings)
  add_executable(input_recorder ${PROJECT_SOURCE_DIR}/tests/e2e/tools/InputRecorder.cpp)
  target_link_libraries(input_recorder PRIVATE Qt6::Widgets dotwander_warnings)
  add_executable(kwin_fake_input ${PROJECT_SOURCE_DIR}/tests/e2e/tools/KwinFakeInput.cpp)
  target_link_libraries(kwin_fake_input PRIVATE dotwander_e2e_kwin_protocols dotwander_warnings)
  set_target_properties(wayland_input input_recorder kwin_fake_input PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e-tools)

  dotwander_add_e2e_modules("test_wayland_*.py" 600
    "DOTWANDER_EXE=$<TARGET_FILE:dotwander>;DOTWANDER_E2E_TOOLS=${CMAKE_BINARY_DIR}/tests/e2e-tools")
endif()
