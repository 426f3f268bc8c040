# End-to-end tests of the Linux settings dialog (tests/e2e/test_x11_dialog*.py):
# the real dotwander on Xvfb, driven with xdotool.
if(NOT CMAKE_CROSSCOMPILING AND DOTWANDER_BUILD_APP)
  dotwander_add_e2e_modules("test_x11_dialog*.py" 600
    "DOTWANDER_EXE=$<TARGET_FILE:dotwander>;DOTWANDER_E2E_TOOLS=${CMAKE_BINARY_DIR}/tests/e2e-tools;DOTWANDER_HOME_PAGE=${DOTWANDER_HOME_PAGE}")
endif()
