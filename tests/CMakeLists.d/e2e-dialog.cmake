# End-to-end tests of the Linux settings dialog and of the Debian package
# (tests/e2e/test_dialog_*.py): the real dotwander on Xvfb, driven with xdotool.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  dotwander_add_e2e_modules("test_dialog_*.py" 600
    "DOTWANDER_EXE=$<TARGET_FILE:dotwander>;DOTWANDER_E2E_TOOLS=${CMAKE_BINARY_DIR}/tests/e2e-tools;DOTWANDER_HOME_PAGE=${DOTWANDER_HOME_PAGE};DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DOTWANDER_BUILD_APP)
  # Cross-built for 64-bit ARM: the arm64 package installs through multiarch
  # beside the amd64 libraries, and its program runs under the emulator.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  dotwander_add_e2e_modules("test_dialog_package.py" 600
    "DOTWANDER_BUILD_DIR=${CMAKE_BINARY_DIR};DOTWANDER_EMULATOR=${emulator};DOTWANDER_PACKAGE_ARCHITECTURE=${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
