#!/bin/sh
# Installs the Debian 12 packages that building, running and testing
# Dotwander need; packages already present are left alone.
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
  sway grim xwayland x11-xserver-utils
  weston mutter dbus dbus-daemon dbus-bin python3-dbus python3-gi
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
