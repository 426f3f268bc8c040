# The PNG reader against libspng, natively only: libspng is a test oracle
# here and never a dependency of the program.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
  add_executable(spng_differential_tests
    ${CMAKE_CURRENT_SOURCE_DIR}/spng/SpngDifferentialTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/core/png/PngTestSupport.cpp)
  target_include_directories(spng_differential_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(spng_differential_tests PRIVATE dotwander_core dotwander_sprite_table
    dotwander_png_writer PkgConfig::SPNG GTest::gtest GTest::gtest_main dotwander_warnings)
  add_test(NAME spng_differential_tests COMMAND spng_differential_tests --gtest_brief=1)
endif()
