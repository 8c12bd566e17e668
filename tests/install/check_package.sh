#!/usr/bin/env bash
# Makes the Debian package from this build (CPack, into a temporary folder) and
# checks it with scripts/check-package. scripts/package does the same from a
# Release build of its own, installed under /usr.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
"$source/scripts/check-package" "$tmp"/r08_*.deb
