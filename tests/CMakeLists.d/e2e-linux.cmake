# End-to-end tests of the Linux program: the real dotwander on Xvfb, with
# picom, without a compositor and under openbox (tests/e2e/test_linux_*.py).
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DOTWANDER_E2E_XCB REQUIRED IMPORTED_TARGET xcb xcb-shape)

  set(DOTWANDER_E2E_TOOLS_DIR ${CMAKE_BINARY_DIR}/tests/e2e-tools)
  add_executable(x11_probe ${PROJECT_SOURCE_DIR}/tests/e2e/tools/X11Probe.cpp)
  target_link_libraries(x11_probe PRIVATE PkgConfig::DOTWANDER_E2E_XCB dotwander_warnings)
  # It shares the platform's xcb helpers (a header only) and nothing else.
  target_include_directories(x11_probe PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/qt)
  add_executable(compose_frames ${PROJECT_SOURCE_DIR}/tests/e2e/tools/ComposeFrames.cpp)
  target_link_libraries(compose_frames PRIVATE dotwander_core dotwander_sprite_table
    dotwander_warnings)
  set_target_properties(x11_probe compose_frames PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${DOTWANDER_E2E_TOOLS_DIR})
  # Preloaded by the idle tests to hold run mode while it starts.
  add_library(run_mode_hold MODULE ${PROJECT_SOURCE_DIR}/tests/e2e/tools/RunModeHold.cpp)
  target_link_libraries(run_mode_hold PRIVATE dotwander_warnings)
  set_target_properties(run_mode_hold PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY
    ${DOTWANDER_E2E_TOOLS_DIR})

  dotwander_add_e2e_modules("test_linux_*.py" 300
    "DOTWANDER_EXE=$<TARGET_FILE:dotwander>;DOTWANDER_E2E_TOOLS=${DOTWANDER_E2E_TOOLS_DIR}")
endif()

# The Linux platform's parts that need no display: the settings file, the
# key table, the shapes built from a frame's alpha and the timer schedule.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  file(GLOB DOTWANDER_LINUX_PLATFORM_TEST_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/platform/qt/*.cpp)
  add_executable(linux_platform_tests ${DOTWANDER_LINUX_PLATFORM_TEST_SOURCES})
  target_link_libraries(linux_platform_tests PRIVATE dotwander_x11_logic
    GTest::gtest GTest::gtest_main dotwander_warnings)
  add_test(NAME linux_platform_tests COMMAND linux_platform_tests --gtest_brief=1)
endif()
