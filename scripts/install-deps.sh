#!/bin/sh
# Installs the Debian 12 packages that building, running and testing
# Dotwander need; packages already present are left alone. The 64-bit ARM
# build takes Debian's arm64 libraries through multiarch, so the arm64
# architecture is added to dpkg first.
set -eu
packages="
  cmake ninja-build g++ pkg-config file python3 dpkg-dev
  scdoc lintian man-db
  zlib1g-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libspng-dev
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libxcb1-dev libxcb-shape0-dev libxcb-xinput-dev libxcb-keysyms1-dev libxcb-xfixes0-dev x11proto-dev
  libxcb-sync-dev libxcb-screensaver0-dev
  libwayland-dev wayland-protocols libxkbcommon-dev qt6-wayland
  plasma-wayland-protocols libsystemd-dev
  xvfb picom openbox i3-wm wmctrl xdotool x11-utils imagemagick xdg-utils strace xrestop
  sway grim xwayland x11-xserver-utils kwin-wayland
  weston mutter gnome-shell dbus dbus-daemon dbus-bin python3-dbus python3-gi at-spi2-core
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
  g++-aarch64-linux-gnu qemu-user
  zlib1g-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
  qt6-base-dev:arm64 qt6-qpa-plugins:arm64
  libxcb1-dev:arm64 libxcb-shape0-dev:arm64 libxcb-xinput-dev:arm64 libxcb-keysyms1-dev:arm64
  libxcb-xfixes0-dev:arm64 libxcb-sync-dev:arm64 libxcb-screensaver0-dev:arm64
  libwayland-dev:arm64 libxkbcommon-dev:arm64 libsystemd-dev:arm64
"
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
# Other installs may run at the same time on a shared machine.
locked() { $sudo flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive "$@"; }

# Idempotent; the arm64 packages below are then missing, so the package
# lists are updated.
dpkg --print-foreign-architectures | grep -qx arm64 || locked dpkg --add-architecture arm64

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
locked apt-get update -qq
# An arm64 library must have the very version of its amd64 twin, so apt may
# upgrade amd64 packages; it must never remove one.
# shellcheck disable=SC2086
if locked apt-get install -s --no-install-recommends $missing | grep '^Remv'; then
  echo "install-deps.sh: installing would remove the packages above; nothing installed" >&2
  exit 1
fi
# Another apt outside this script (an unattended upgrade, say) may hold the
# dpkg lock: wait for it rather than fail.
# shellcheck disable=SC2086
locked apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
