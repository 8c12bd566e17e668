#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installation, then
# builds the small C host in host/ against it twice, with CMake's find_package
# and with pkg-config, and runs both; the installed programs must find the
# installed library too. Last, the plain C host of the module tests, built on
# the installed header, drives every export of the installed library through
# dlopen on a demo database made by the installed tool (WINDOW_ROBOT reads and
# closes the windows it opens).
# Usage: check_install.sh BUILD_DIR VERSION LIBDIR C_COMPILER CMAKE_GENERATOR WINDOW_ROBOT
set -euo pipefail
build=$1 version=$2 libdir=$3 cc=$4 generator=$5 robot=$6
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
quiet() { "$@" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; fail "$*"; }; }

quiet cmake --install "$build" --prefix "$tmp/first"
# Nothing may point back at the build or at the first place of installation.
mv "$tmp/first" "$tmp/prefix"
prefix=$tmp/prefix
baked=$(grep -rlF -e "$build" -e "$tmp/first" "$prefix" || true)
[ -z "$baked" ] || fail "absolute paths baked into: $baked"

headers=$(cd "$prefix" && find . -name '*.h' | sort)
[ "$headers" = "./include/r08/r08.h" ] || fail "installed headers: $headers"
archives=$(find "$prefix" -name '*.a')
[ -z "$archives" ] || fail "static libraries installed: $archives"
soname=libr08.so.${version%%.*}
library=$prefix/$libdir/$soname
for file in "$libdir/$soname" bin/r08 bin/r08-host share/r08/oracle/r08_server_objects.sql share/doc/r08/README.md; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done

# Runs a host with no library path but the one given ("" for none): it must
# load the installed library and find the installed version in it.
run_host() {
  local path=$1 program=$2 loaded
  loaded=$(env -u LD_LIBRARY_PATH ${path:+LD_LIBRARY_PATH=$path} ldd "$program" | awk '/libr08\.so/ {print $3}')
  [ "$(realpath -q "$loaded")" = "$(realpath "$library")" ] || fail "$program loads libr08 from '$loaded'"
  env -u LD_LIBRARY_PATH ${path:+LD_LIBRARY_PATH=$path} R08_UNATTENDED=1 QT_QPA_PLATFORM=offscreen \
    "$program" "$version" || fail "$program"
}

quiet cmake -S "$here/host" -B "$tmp/cmake-host" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_PREFIX_PATH="$prefix" -DR08_EXPECTED_VERSION="$version"
quiet cmake --build "$tmp/cmake-host"
run_host "" "$tmp/cmake-host/link_host"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[ "$(pkg-config --modversion r08)" = "$version" ] || fail "pkg-config --modversion r08: $(pkg-config --modversion r08)"
# shellcheck disable=SC2046 # the flags are words
quiet "$cc" "$here/host/link_host.c" $(pkg-config --cflags --libs r08) -o "$tmp/pkg-config-host"
run_host "$(pkg-config --variable=libdir r08)" "$tmp/pkg-config-host"

[ "$(env -u LD_LIBRARY_PATH "$prefix/bin/r08" --version)" = "r08 $version" ] || fail "r08 --version"
loaded=$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$prefix/bin/r08-host" --version 2>/dev/null | grep '^libr08 ') \
  || fail "r08-host --version loads no module"
[ "$loaded" = "libr08 $version ($library)" ] || fail "r08-host: $loaded"
# Every export through dlopen, on the installed tool's demo database: company 1
# (current by default) offers line 1 first, company 2 line 4; the demo user
# may not work for company 3.
demo=$(env -u LD_LIBRARY_PATH "$prefix/bin/r08" demo-db "$tmp/demo.db" --days 1 --animals 40) || fail "r08 demo-db"
settings=$(grep -E '^(SERVER NAME|USER NAME|PASSWORD)=' <<<"$demo"; echo "DEFAULT COMPANY=1")
wrong=$(sed 's/^PASSWORD=.*/PASSWORD=errada/' <<<"$settings")
printf '%s\n' "$settings" >"$tmp/settings.txt"
day=$(sed -n 's|^Dia com mais abates: \([0-9]*\)/\([0-9]*\)/\([0-9]*\).*|\3-\2-\1|p' <<<"$demo")
line=$(sed -n 's|.*; linha \([0-9]*\) com.*|\1|p' <<<"$demo")
export R08_ROLE_PASSWORD
R08_ROLE_PASSWORD=$(sed -n 's|^Senha do papel VORNA_USER: ||p' <<<"$demo")
quiet env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$prefix/bin/r08" export --settings "$tmp/settings.txt" \
  --version 8 --line "$line" --date "$day" --archive "$tmp/demo.r08"
quiet "$cc" "$here/../module/dlopen_host.c" -I"$prefix/include/r08" -ldl -o "$tmp/dlopen-host"
mkdir "$tmp/config"
env -u LD_LIBRARY_PATH R08_UNATTENDED=1 QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$tmp/config" \
  "$tmp/dlopen-host" "$library" "$version" "$settings" "$wrong" "$robot" "$tmp/demo.r08" 1 1 2 4 3 \
  >"$tmp/dlopen.log" 2>&1 || { cat "$tmp/dlopen.log" >&2; fail "the dlopen host on the installed library"; }

echo "ok: installed $version, hosts built with find_package and pkg-config, every export through dlopen"
