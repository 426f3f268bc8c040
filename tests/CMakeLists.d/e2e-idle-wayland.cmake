# Test tools of the idle watcher's end-to-end tests on Wayland
# (tests/e2e/test_wayland_idle.py, registered with the other Wayland
# suites): a native window holding an idle inhibitor, as video players do.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  include(${PROJECT_SOURCE_DIR}/cmake/WaylandProtocols.cmake)
  dotwander_wayland_protocol(dotwander_e2e_idle_protocols
    ${DOTWANDER_WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
    ${DOTWANDER_WAYLAND_PROTOCOLS_DIR}/unstable/idle-inhibit/idle-inhibit-unstable-v1.xml)
  add_executable(idle_inhibitor ${PROJECT_SOURCE_DIR}/tests/e2e/tools/IdleInhibitor.cpp)
  target_link_libraries(idle_inhibitor PRIVATE dotwander_e2e_idle_protocols dotwander_warnings)
  set_target_properties(idle_inhibitor PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/e2e-tools)
endif()
