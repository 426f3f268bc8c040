# Sourced by the Linux load scripts, which then call, from the repository's
# root, with the build targets they need besides dotwander and x11_probe:
#
#   linux_program [more targets]
#
# It sets exe to DOTWANDER_EXE or, by default, the linux preset's
# build/linux/dotwander, building that preset's targets first when the
# program is missing, and exports DOTWANDER_E2E_TOOLS (by default the test
# tools built beside the program) for the harness.
linux_program() {
  exe="${DOTWANDER_EXE:-build/linux/dotwander}"
  if [ ! -x "$exe" ]; then
    ./scripts/install-deps.sh
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target dotwander x11_probe "$@"
  fi
  DOTWANDER_E2E_TOOLS="${DOTWANDER_E2E_TOOLS:-$(dirname "$exe")/tests/e2e-tools}"
  export DOTWANDER_E2E_TOOLS
}
