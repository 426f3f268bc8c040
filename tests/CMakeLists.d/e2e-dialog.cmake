# End-to-end tests of the Linux settings dialog and of the Debian package
# (tests/e2e/test_dialog_*.py): the real dotwander on Xvfb, driven with xdotool.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB DOTWANDER_E2E_DIALOG_TESTS CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/e2e/test_dialog_*.py)
  foreach(test_file ${DOTWANDER_E2E_DIALOG_TESTS})
    get_filename_component(test_module ${test_file} NAME_WE)
    add_test(NAME e2e_${test_module}
      COMMAND Python3::Interpreter -m unittest -v ${test_module}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
    set_tests_properties(e2e_${test_module} PROPERTIES
      TIMEOUT 600
      LABELS e2e
      ENVIRONMENT "DOTWANDER_EXE=$<TARGET_FILE:dotwander>;DOTWANDER_E2E_TOOLS=${CMAKE_BINARY_DIR}/tests/e2e-tools;DOTWANDER_HOME_PAGE=${DOTWANDER_HOME_PAGE};DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_SOURCE_DIR=${PROJECT_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endif()
