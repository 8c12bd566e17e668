#!/usr/bin/env bash
# The whole `r08 export` of the demo's busiest day (login, queries, layout, PDF
# with embedded font subsets) against a plain ReportLab drawing of the same
# number of rows and lots on the same page geometry (bench/peer_reportlab.py).
# Runs the two in turn, pair by pair, and prints each version's median ratio
# export / ReportLab (below 1.0: the export is faster).
#
# Usage: bench/bench_peer.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib/demo-database.sh"
build=${1:-$top/build}
pairs=${2:-7}
r08="$build/bin/r08"

# Debian's own Python, where Debian's ReportLab lands (another python3 may come
# first on PATH).
py=/usr/bin/python3
if ! "$py" -c 'import reportlab' 2>/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-reportlab >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R08_ROLE_PASSWORD=$R08_DEMO_ROLE_PASSWORD
"$r08" demo-db "$work/demo.db" --seed 1 --days 5 --animals 3000 >/dev/null
read -r day line _ < <(busiest_day "$work/demo.db")
write_settings "$work/demo.db" "$work/settings.txt"

now() { date +%s%N; }

for version in 6 8; do
  export_cmd=("$r08" export --settings "$work/settings.txt" --version "$version" --line "$line" --date "$day"
              --signatures --pdf "$work/r08.pdf")
  "${export_cmd[@]}" >/dev/null 2>&1
  # What the report printed: one "TOTAL: n" row per lot.
  read -r rows lots < <(pdftotext -layout "$work/r08.pdf" - \
    | grep -o 'TOTAL: *[0-9.]*' | awk '{gsub("\\.", "", $2); rows += $2; lots++} END {print rows, lots}')
  peer_cmd=("$py" "$top/bench/peer_reportlab.py" "$rows" "$lots" "$work/peer.pdf")
  "${peer_cmd[@]}" >/dev/null
  ratios=()
  exports=()
  peers=()
  for ((i = 0; i < pairs; i++)); do
    t0=$(now); "${export_cmd[@]}" >/dev/null 2>&1; t1=$(now)
    "${peer_cmd[@]}" >/dev/null; t2=$(now)
    exports+=($(( (t1 - t0) / 1000000 )))
    peers+=($(( (t2 - t1) / 1000000 )))
    ratios+=("$(awk -v a=$((t1 - t0)) -v b=$((t2 - t1)) 'BEGIN {printf "%.3f", a / b}')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
  printf 'version %s: %s rows in %s lots, %s pages; export %s ms, ReportLab %s ms (medians of %s pairs); ratio %s (%s to %s)\n' \
    "$version" "$rows" "$lots" "$(pdfinfo "$work/r08.pdf" | awk '/^Pages:/ {print $2}')" \
    "$(median "${exports[@]}")" "$(median "${peers[@]}")" "$pairs" "$(median "${ratios[@]}")" \
    "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
done
