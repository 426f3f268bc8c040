# The Wayland platform's parts that need no compositor: the choice of
# display system, the account of buffers the compositor holds and the
# keymap's key table (for 64-bit ARM too, under qemu-user).
if(NOT WIN32 AND DOTWANDER_BUILD_APP)
  file(GLOB DOTWANDER_WAYLAND_PLATFORM_TEST_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/platform/wayland/*.cpp)
  add_executable(wayland_platform_tests ${DOTWANDER_WAYLAND_PLATFORM_TEST_SOURCES})
  target_link_libraries(wayland_platform_tests PRIVATE dotwander_wayland_logic
    GTest::gtest GTest::gtest_main dotwander_warnings)
  add_test(NAME wayland_platform_tests COMMAND wayland_platform_tests --gtest_brief=1)
endif()
