#!/bin/sh
# Runs a cross-built Windows program under Wine in the project's own quiet
# prefix, with the crash dialog off so that a crash can never block a run.
set -e
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
dotwander_wine_prefix_ready
exec wine "$@"
