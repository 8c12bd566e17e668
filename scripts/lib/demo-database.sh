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

# Writes the module's settings text for the demo user on an embedded database
# file: write_settings DATABASE SETTINGS_FILE
write_settings() {
  printf 'SERVER NAME=sqlite:%s\r\nUSER NAME=%s\r\nPASSWORD=%s\r\nDEFAULT COMPANY=1\r\n' \
    "$1" "$R08_DEMO_USER" "$R08_DEMO_PASSWORD" > "$2"
}
