#!/usr/bin/env bash
# Times `r08 export` of both versions on a demo day of about 3,000 animals on one
# line, in band mode (about 6,000 sides). Usage: bench/bench_export.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib/demo-database.sh"
build=${1:-$top/build}
r08="$build/bin/r08"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R08_ROLE_PASSWORD=$R08_DEMO_ROLE_PASSWORD

# The day's animals over all lines; the busiest line (of the band-mode company)
# gets about 3,000 of them.
"$r08" demo-db "$work/bench.db" --seed 7 --days 1 --animals 5500 >/dev/null
read -r day line records < <(busiest_day "$work/bench.db")
write_settings "$work/bench.db" "$work/settings.txt"
echo "day $day, line $line: $records animals"

for version in 6 8; do
  best=
  for run in 1 2 3; do
    start=$(date +%s%N)
    "$r08" export --settings "$work/settings.txt" --version "$version" --line "$line" --date "$day" \
      --signatures --pdf "$work/v$version.pdf" >/dev/null 2>&1
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  pages=$(pdfinfo "$work/v$version.pdf" | awk '/^Pages:/ {print $2}')
  printf 'version %s: %d ms (best of 3), %s pages\n' "$version" "$best" "$pages"
done
