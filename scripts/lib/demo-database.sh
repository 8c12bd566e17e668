# Shell helpers around a demo database, for the scripts that run the report on
# one. Source it; it defines functions only.

# The demo's user, password and role password (invented data only, as
# `r08 demo-db` writes them); a real deployment sets its own role password in
# R08_ROLE_PASSWORD or r08.ini.
R08_DEMO_USER=DEMO
R08_DEMO_PASSWORD=demo
R08_DEMO_ROLE_PASSWORD=DEMO0ROLE0PASSWORD0R08000000X

# Prints "DAY LINE ANIMALS" of the busiest slaughter day and production line
# of an embedded database file.
busiest_day() {
  sqlite3 -separator ' ' "$1" "
    SELECT substr(R.DATA_ABATE, 1, 10), OC.ID_LINHA_PRODUCAO, COUNT(*)
      FROM REGISTRO_ABATE R
      JOIN LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
      JOIN ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
     GROUP BY 1, 2 ORDER BY COUNT(*) DESC LIMIT 1;"
}

# Writes the module's settings text for the demo user: write_settings DATABASE
# SETTINGS_FILE, DATABASE an embedded database file or a server's name
# (postgres://...).
write_settings() {
  local server=$1
  [[ $server == *://* ]] || server=sqlite:$server
  printf 'SERVER NAME=%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1\r\n' \
    "$server" "$R08_DEMO_USER" "$R08_DEMO_PASSWORD" > "$2"
}

# Writes the demo with R08 (r08 demo-db, OPTIONS given to it) to a new database
# DATABASE on the running test cluster whose state tests/postgres/cluster.sh
# keeps in STATE_DIR, for the demo user, with a role password of its own (the
# demo's is public, and a server refuses it). Prints the server's name and that
# role password: server_demo STATE_DIR DATABASE R08 [OPTIONS...]
server_demo() {
  local state=$1 database=$2 r08=$3 port admin server role output
  shift 3
  port=$(sed -n 's/^R08_PG_PORT=//p' "$state/env")
  admin=$(sed -n 's/^R08_PG_ADMIN_PASSWORD=//p' "$state/env")
  PGPASSWORD=$admin psql -X -q -h 127.0.0.1 -p "$port" -U postgres -d postgres \
    -c "CREATE DATABASE $database" >&2 || return 1
  server=postgres://127.0.0.1:$port/$database
  role=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  output=$(R08_ADMIN_PASSWORD=$admin R08_UNATTENDED=1 R08_ROLE_PASSWORD=$role \
             "$r08" demo-db "$server" "$@" --user "$R08_DEMO_USER" 2>&1) \
    || { printf '%s\n' "$output" >&2; return 1; }
  printf '%s %s\n' "$server" "$role"
}
