# The Debian package checked as Debian checks one, with lintian, and the
# documents it carries (tests/e2e/test_package_lintian.py). It needs no
# display; the test that installs the package is with the dialog's tests.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME package_lintian
    COMMAND Python3::Interpreter -m unittest -v test_package_lintian
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(package_lintian PROPERTIES TIMEOUT 600
    ENVIRONMENT "DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_SOURCE_DIR=${PROJECT_SOURCE_DIR};PYTHONDONTWRITEBYTECODE=1")
endif()
