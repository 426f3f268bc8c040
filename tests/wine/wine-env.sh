# Sourced by the Wine wrappers: a headless prefix of the project's own.
export WINEPREFIX="${DOTWANDER_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dotwander-wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

dotwander_wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/.dotwander-ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
      # Several wrappers may start at once: only one builds the prefix.
      flock 9
      if [ ! -f "$WINEPREFIX/.dotwander-ready" ]; then
        wineboot -i >/dev/null 2>&1 || true
        tmp=$(mktemp)
        printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\n"ShowCrashDialog"=dword:00000000\n' >"$tmp"
        wine regedit /S "$tmp" >/dev/null 2>&1 || true
        rm -f "$tmp"
        wineserver -w
        touch "$WINEPREFIX/.dotwander-ready"
      fi
    ) 9>"$WINEPREFIX/.lock"
  fi
}
