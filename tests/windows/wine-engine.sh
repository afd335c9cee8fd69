#!/usr/bin/env bash
# The session tests' engine wrapper for the Windows build (TESSALINE_ENGINE_WRAPPER, see
# tests/support/engine_launch.h): "wine-engine.sh PROGRAM [ARGUMENTS]" runs the Windows program of
# the same name (engine, engine-small, tessaline) from WINDOWS_BUILD under Wine, on a Windows pipe
# as Windows interfaces give one (tests/windows/pipe_launcher.cpp); anything else runs as it is.
# Wine's own settings (WINEPREFIX, WINEDEBUG) come from the caller (scripts/test-windows.sh).
set -euo pipefail
program=$1
shift
case $(basename "$program") in
  engine | engine-small | tessaline) ;;
  *) exec "$program" "$@" ;;
esac
: "${WINDOWS_BUILD:?names the folder of the Windows build}"
exe=$(cd "$WINDOWS_BUILD" && pwd)/$(basename "$program").exe
# Wine's drive Z: is the Linux root.
exec wine "$WINDOWS_BUILD/pipe-launcher.exe" "Z:${exe//\//\\}" "$@"
