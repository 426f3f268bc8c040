# The Windows program under Wine: the platform layer's own unit test, and
# end-to-end cases that start the real Dotwander.scr on a virtual X server.
if(NOT CMAKE_CROSSCOMPILING OR NOT TARGET dotwander_scr)
  return()
endif()

add_executable(win32_platform_tests
  ${PROJECT_SOURCE_DIR}/tests/platform/win32/FirstArgumentTest.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/win32/CommandLine.cpp)
target_include_directories(win32_platform_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/win32)
target_link_libraries(win32_platform_tests PRIVATE dotwander_core GTest::gtest GTest::gtest_main
  dotwander_warnings)
add_test(NAME win32_platform_tests COMMAND win32_platform_tests --gtest_brief=1)

# Looks at the program's windows from inside Wine and sends it messages.
add_executable(winprobe ${CMAKE_CURRENT_LIST_DIR}/../wine/winprobe.cpp)
target_link_libraries(winprobe PRIVATE user32 advapi32 dotwander_warnings)

# Drives the platform layer itself: ladybug windows with images of any
# density or scale, and the desktop in logical pixels.
add_executable(platformprobe ${CMAKE_CURRENT_LIST_DIR}/../wine/platformprobe.cpp)
target_link_libraries(platformprobe PRIVATE dotwander_win32_platform dotwander_warnings)

# Every frame image as the Windows build of the core composes it, for any
# scale: what a ladybug window must hold at a DPI that is no whole scale.
add_executable(compose_frames ${PROJECT_SOURCE_DIR}/tests/e2e/tools/ComposeFrames.cpp)
target_link_libraries(compose_frames PRIVATE dotwander_core dotwander_sprite_table
  dotwander_warnings)

find_program(DOTWANDER_PYTHON3 python3 REQUIRED)
add_test(NAME e2e_wine
  COMMAND ${DOTWANDER_PYTHON3} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR}/../e2e
          -p "test_wine_*.py" -v)
set_tests_properties(e2e_wine PROPERTIES
  TIMEOUT 600
  RUN_SERIAL TRUE
  ENVIRONMENT "DOTWANDER_SCR=$<TARGET_FILE:dotwander_scr>;DOTWANDER_WINPROBE=$<TARGET_FILE:winprobe>;DOTWANDER_PLATFORMPROBE=$<TARGET_FILE:platformprobe>;DOTWANDER_COMPOSE_FRAMES=$<TARGET_FILE:compose_frames>;DOTWANDER_WINE_E2E_PREFIX=${CMAKE_BINARY_DIR}/wine-e2e;DOTWANDER_WINE_ENV=${CMAKE_CURRENT_LIST_DIR}/../wine/wine-env.sh;DOTWANDER_HOME_PAGE=${DOTWANDER_HOME_PAGE};DOTWANDER_SPRITES=${PROJECT_SOURCE_DIR}/resources/sprites;DOTWANDER_OBJDUMP=${CMAKE_OBJDUMP};DOTWANDER_WINDRES=${CMAKE_RC_COMPILER};PYTHONDONTWRITEBYTECODE=1")
