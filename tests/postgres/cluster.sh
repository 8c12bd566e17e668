#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests, in a temporary folder of
# its own on a free loopback port.
#   cluster.sh start STATE_DIR   makes and starts it; STATE_DIR/env gets its
#                                address and the administrator's password
#   cluster.sh stop STATE_DIR    stops it and removes its folder
#   cluster.sh halt STATE_DIR    stops the server only, as a restart would
#   cluster.sh resume STATE_DIR  starts it again on its port
# The server speaks TLS with a certificate made here for 127.0.0.1 and
# localhost (STATE_DIR/env names it, for sslrootcert), as the module asks for
# by default. The login R08_CLARO (made by the tests that need it) is asked
# for its password in clear, over TLS: a server the module must not give it to.
# Run as root, the server runs as the system user postgres. Only a cluster
# this script made (named in STATE_DIR) is ever stopped or removed. A watcher
# stops it when the process that started the script (ctest) goes away, so an
# interrupted run leaves no server behind.
set -euo pipefail
action=$1
state=$2
bin=/usr/lib/postgresql/15/bin

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts the server of the cluster in $folder on $port.
start_server() {
  as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-p $port -k $folder -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60 -c ssl=on -c ssl_cert_file=$folder/server.crt -c ssl_key_file=$folder/server.key" \
    start >/dev/null
}

stop_cluster() {
  [ -f "$state/folder" ] || return 0
  local folder
  folder=$(cat "$state/folder")
  case "$folder" in /tmp/r08-postgres.*) ;; *) echo "not a test cluster: $folder" >&2; return 1 ;; esac
  if [ -f "$folder/data/postmaster.pid" ]; then
    as_server "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
  rm -f "$state/folder" "$state/env"
}

case "$action" in
start)
  if [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL 15 is not installed (scripts/setup installs postgresql-15 and postgresql-15-orafce)" >&2
    exit 1
  fi
  mkdir -p "$state"
  stop_cluster
  folder=$(mktemp -d /tmp/r08-postgres.XXXXXX)
  echo "$folder" > "$state/folder"
  chmod 700 "$folder"
  password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  umask 077
  printf '%s\n' "$password" > "$folder/pwfile"
  [ "$(id -u)" -ne 0 ] || chown -R postgres "$folder"
  as_server "$bin/initdb" -D "$folder/data" -U postgres --pwfile="$folder/pwfile" --auth-host=scram-sha-256 \
    --auth-local=trust -E UTF8 --locale=C.UTF-8 --no-sync >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log" >&2; exit 1; }
  rm -f "$folder/pwfile"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3 -subj /CN=localhost \
    -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout "$folder/server.key" -out "$folder/server.crt" \
    2>"$folder/openssl.log" || { cat "$folder/openssl.log" >&2; exit 1; }
  chmod 600 "$folder/server.key"
  chmod 644 "$folder/server.crt"
  [ "$(id -u)" -ne 0 ] || chown postgres "$folder/server.key" "$folder/server.crt"
  hba="$folder/data/pg_hba.conf"
  { echo 'hostssl all "R08_CLARO" 127.0.0.1/32 password'; cat "$hba"; } > "$hba.new"
  mv "$hba.new" "$hba"
  [ "$(id -u)" -ne 0 ] || chown postgres "$hba"
  started=
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(( 20000 + RANDOM % 30000 ))
    # Taken when something answers there.
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    if start_server; then
      started=1
      break
    fi
  done
  if [ -z "$started" ]; then
    cat "$folder/server.log" >&2 || true
    stop_cluster
    exit 1
  fi
  printf 'R08_PG_PORT=%s\nR08_PG_ADMIN_PASSWORD=%s\nR08_PG_FOLDER=%s\nR08_PG_CA=%s\n' "$port" "$password" "$folder" \
    "$folder/server.crt" > "$state/env"
  # The watcher: when the starter is gone and the cluster still stands, stop it.
  starter=$PPID
  setsid bash -c '
    while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do sleep 2; done
    [ -d "$2" ] && exec "$3" stop "$4"' watcher "$starter" "$folder" "$0" "$state" \
    </dev/null >/dev/null 2>&1 &
  ;;
stop)
  stop_cluster
  ;;
halt)
  . "$state/env"
  as_server "$bin/pg_ctl" -D "$R08_PG_FOLDER/data" -m fast -w stop >/dev/null
  ;;
resume)
  . "$state/env"
  folder=$R08_PG_FOLDER port=$R08_PG_PORT start_server
  ;;
*)
  echo "usage: cluster.sh start|stop|halt|resume STATE_DIR" >&2
  exit 2
  ;;
esac
