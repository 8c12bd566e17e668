#!/usr/bin/env bash
# Times `r08 export` of both versions on a demo day of about 3,000 animals on one
# line, in band mode (about 6,000 sides). Usage: bench/bench_export.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
r08="$build/bin/r08"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export R08_ROLE_PASSWORD=DEMO0ROLE0PASSWORD0R08000000X

# The day's animals over all lines; the busiest line (of the band-mode company)
# gets about 3,000 of them.
"$r08" demo-db "$work/bench.db" --seed 7 --days 1 --animals 5500 >/dev/null
read -r day line records < <(sqlite3 -separator ' ' "$work/bench.db" "
  SELECT substr(R.DATA_ABATE, 1, 10), OC.ID_LINHA_PRODUCAO, COUNT(*)
    FROM REGISTRO_ABATE R
    JOIN LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
    JOIN ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
   GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1;")
printf 'SERVER NAME=sqlite:%s\r\nUSER NAME=DEMO\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1\r\n' "$work/bench.db" > "$work/settings.txt"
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
