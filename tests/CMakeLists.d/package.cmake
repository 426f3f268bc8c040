# The Debian package (tests/e2e/test_package_*.py): checked as Debian checks
# one, with lintian, and the documents it carries (test_package_lintian,
# which needs no display); installed with apt, run and removed again
# (test_package_install, given time to wait for another apt's dpkg lock).
# Both have CPack build the package from the same tree, which runs the
# build tool there: one at a time.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  dotwander_add_e2e_modules("test_package_lintian.py" 600
    "DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    RESOURCE_LOCK cpack)
  dotwander_add_e2e_modules("test_package_install.py" 1800
    "DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR}" RESOURCE_LOCK cpack dpkg)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DOTWANDER_BUILD_APP)
  # Cross-built for 64-bit ARM: the arm64 package installs through multiarch
  # beside the amd64 libraries, and its program runs under the emulator.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  dotwander_add_e2e_modules("test_package_install.py" 1800
    "DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_EMULATOR=${emulator};DOTWANDER_PACKAGE_ARCHITECTURE=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}"
    RESOURCE_LOCK cpack dpkg)
endif()
