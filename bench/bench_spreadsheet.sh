#!/usr/bin/env bash
# Times `r08 export` of a day to PDF alone, to the spreadsheet alone and to both
# from one production, on the demo day of about 3,000 animals and on a
# 30,000-animal day. Usage: bench/bench_spreadsheet.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib/demo-database.sh"
build=${1:-$top/build}
runs=${2:-5}
r08="$build/bin/r08"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R08_ROLE_PASSWORD=$R08_DEMO_ROLE_PASSWORD

# The median of `runs` exports with the given targets, in ms.
median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start
    start=$(date +%s%N)
    "$r08" export --settings "$work/settings.txt" --version "$version" --line "$line" --date "$day" \
      --signatures "$@" >/dev/null 2>&1
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

for animals in 5500 30000; do
  rm -f "$work"/bench.db*
  "$r08" demo-db "$work/bench.db" --seed 7 --days 1 --animals "$animals" >/dev/null
  read -r day line records < <(busiest_day "$work/bench.db")
  write_settings "$work/bench.db" "$work/settings.txt"
  for version in 6 8; do
    pdf=$(median_ms --pdf "$work/v.pdf")
    xlsx=$(median_ms --xlsx "$work/v.xlsx")
    both=$(median_ms --pdf "$work/v.pdf" --xlsx "$work/v.xlsx")
    rows=$(python3 -c "import zipfile,re,sys; z=zipfile.ZipFile(sys.argv[1]); print(len(re.findall(rb'<row ', z.read('xl/worksheets/sheet1.xml')))-1)" "$work/v.xlsx")
    printf '%s animals (line %s: %s), V%s, %s carcass rows: PDF %d ms, xlsx %d ms, PDF + xlsx %d ms (%.2fx the PDF)\n' \
      "$animals" "$line" "$records" "$version" "$rows" "$pdf" "$xlsx" "$both" "$(awk -v a="$both" -v b="$pdf" 'BEGIN {print a / b}')"
  done
done
