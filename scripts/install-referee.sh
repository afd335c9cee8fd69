#!/usr/bin/env bash
# Installs the independent referee's chess library (chess.js, the version pinned in
# tests/referee/package-lock.json) into tests/referee/node_modules, when it is not there yet; node and
# npm come from Debian when missing. The session tests' transcripts are replayed with it.
set -euo pipefail
referee="$(cd "$(dirname "$0")/../tests/referee" && pwd)"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nodejs npm
fi
if [ ! -f "$referee/node_modules/chess.js/package.json" ]; then
  npm ci --prefix "$referee" --no-audit --no-fund --loglevel=error
fi
