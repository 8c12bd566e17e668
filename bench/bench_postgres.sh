#!/usr/bin/env bash
# The whole `r08 export` of the demo's busiest day from a PostgreSQL server and
# from the embedded file holding the same rows, pair by pair; prints each
# version's median time on both and the median ratio server / embedded.
# The server is a throwaway cluster of its own on this machine (the one the
# tests use, tests/postgres/cluster.sh), stopped at the end.
#
# Usage: bench/bench_postgres.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib/demo-database.sh"
build=${1:-$top/build}
pairs=${2:-5}
r08="$build/bin/r08"
cluster="$top/tests/postgres/cluster.sh"

work=$(mktemp -d)
chmod 755 "$work"
cleanup() { "$cluster" stop "$work/cluster" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$cluster" start "$work/cluster"
export R08_UNATTENDED=1

R08_ROLE_PASSWORD=$R08_DEMO_ROLE_PASSWORD "$r08" demo-db "$work/demo.db" --seed 1 --days 5 --animals 3000 >/dev/null
demo=$(server_demo "$work/cluster" r08bench "$r08" --seed 1 --days 5 --animals 3000)
read -r server server_role <<<"$demo"
read -r day line records < <(busiest_day "$work/demo.db")
write_settings "$work/demo.db" "$work/embedded.txt"
write_settings "$server" "$work/server.txt"
echo "day $day, line $line: $records animals"

now() { date +%s%N; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for version in 6 8; do
  run() {
    local role=$R08_DEMO_ROLE_PASSWORD
    [ "$1" = server ] && role=$server_role
    R08_ROLE_PASSWORD=$role "$r08" export --settings "$work/$1.txt" --version "$version" --line "$line" --date "$day" --signatures \
      --pdf "$work/$1.pdf" >/dev/null 2>&1
  }
  run embedded
  run server
  : > "$work/embedded.ms"; : > "$work/server.ms"; : > "$work/ratio"
  for _ in $(seq "$pairs"); do
    start=$(now); run embedded; e=$(( ($(now) - start) / 1000000 ))
    start=$(now); run server; s=$(( ($(now) - start) / 1000000 ))
    echo "$e" >> "$work/embedded.ms"; echo "$s" >> "$work/server.ms"
    awk -v s="$s" -v e="$e" 'BEGIN {printf "%.3f\n", s / e}' >> "$work/ratio"
  done
  same=different
  if diff <(pdftotext -layout "$work/embedded.pdf" - | grep -v 'Emissão') \
          <(pdftotext -layout "$work/server.pdf" - | grep -v 'Emissão') >/dev/null; then same=same; fi
  printf 'version %s: embedded %s ms, PostgreSQL %s ms (medians of %s), ratio %s; %s text\n' "$version" \
    "$(median < "$work/embedded.ms")" "$(median < "$work/server.ms")" "$pairs" "$(median < "$work/ratio")" "$same"
done
