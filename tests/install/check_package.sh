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
# This tree is configured for /usr/local, where the library folder is lib/,
# not Debian's multiarch one that scripts/package's tree has.
R08_LINTIAN_SUPPRESS=arch-dependent-file-not-in-arch-specific-directory \
  "$source/scripts/check-package" "${made[@]}"
