#!/usr/bin/env bash
# Makes the Debian packages from this build (into a temporary folder) and
# checks them with scripts/check-package. scripts/package does the same from a
# Release build of its own, configured for /usr with Debian's build flags.
# Usage: check_package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$source/scripts/lib/debian-packages" "$build" "$tmp/debian" >"$tmp/made"
mapfile -t made <"$tmp/made"
"$source/scripts/check-package" "${made[@]}"
