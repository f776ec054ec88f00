#!/usr/bin/env bash
# The tests' private PostgreSQL server: a throwaway cluster in a folder of its own under /tmp,
# listening on a Unix socket in that folder and, with TLS only, on a free port of 127.0.0.1.
#   pgserver.sh start STATE_FOLDER   stops a stale server recorded there, starts a new one and
#                                    writes STATE_FOLDER/server.env (mode 0600)
#   pgserver.sh stop  STATE_FOLDER   stops the recorded server and removes its folder
# server.env holds shell assignments: folder (socket folder and cluster), port, user, password.
# Run as root, the cluster belongs to the unprivileged "nobody" (initdb refuses root).
# PG_BINDIR may name the server's binaries; otherwise the newest /usr/lib/postgresql/*/bin.
set -euo pipefail

action=${1:?usage: pgserver.sh start|stop STATE_FOLDER}
state=${2:?usage: pgserver.sh start|stop STATE_FOLDER}
state=$(realpath -m -- "$state")
envfile="$state/server.env"

fail() { echo "pgserver: $*" >&2; exit 1; }

bindir=${PG_BINDIR:-}
if [ -z "$bindir" ]; then
  for candidate in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do
    [ -x "$candidate/initdb" ] && bindir=$candidate
  done
fi

owner=$(id -un)
as_owner() { "$@"; }
if [ "$(id -u)" -eq 0 ]; then
  owner=nobody
  as_owner() { runuser -u nobody -- "$@"; }
fi

# Stops the server recorded in server.env, if any, and removes its folder.
stop_recorded() {
  [ -f "$envfile" ] || return 0
  local folder="" port="" user="" password=""
  # shellcheck disable=SC1090
  . "$envfile"
  case "$folder" in
    /tmp/velmora-pg.*) ;;
    *) fail "refusing to remove '$folder' named in $envfile" ;;
  esac
  if [ -f "$folder/data/postmaster.pid" ]; then
    if [ -n "$bindir" ]; then
      (cd "$folder" && as_owner "$bindir/pg_ctl" stop -D "$folder/data" -m immediate -w -t 20 >/dev/null 2>&1) || true
    fi
    # A server that would not stop (or binaries gone): end its postmaster by the pid it recorded.
    local pid
    pid=$(head -n 1 "$folder/data/postmaster.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && grep -q postgres "/proc/$pid/comm" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -rf -- "$folder"
  rm -f -- "$envfile"
}

start() {
  [ -n "$bindir" ] && [ -x "$bindir/initdb" ] \
    || fail "no PostgreSQL server binaries (initdb) found${bindir:+ in $bindir}: run scripts/setup.sh"
  command -v openssl >/dev/null || fail "openssl not found: run scripts/setup.sh"
  mkdir -p "$state"
  chmod 0700 "$state"
  stop_recorded

  # A short path: the socket's full name must stay under 108 bytes.
  local folder
  folder=$(mktemp -d /tmp/velmora-pg.XXXXXX)
  # Recorded at once, so that a run killed from here on is cleaned up by the next one.
  local password
  password=$(openssl rand -hex 24)
  write_env "$folder" 0 "$password"
  chmod 0755 "$folder"
  [ "$owner" = "$(id -un)" ] || chown "$owner:" "$folder"
  cd "$folder"

  local pwfile="$folder/pwfile"
  (umask 077 && printf '%s\n' "$password" | as_owner tee "$pwfile" >/dev/null)
  as_owner "$bindir/initdb" -D "$folder/data" -U velmora_admin --pwfile="$pwfile" \
    --auth=scram-sha-256 --encoding=UTF8 --locale=C --no-sync >"$folder/initdb.log" 2>&1 \
    || { cat "$folder/initdb.log" >&2; fail "initdb failed"; }
  rm -f "$pwfile"

  # A self-signed certificate for 127.0.0.1, its key readable by the server's owner alone.
  as_owner openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj /CN=127.0.0.1 \
    -keyout "$folder/data/server.key" -out "$folder/data/server.crt" >"$folder/openssl.log" 2>&1 \
    || { cat "$folder/openssl.log" >&2; fail "openssl could not make the certificate"; }
  chmod 0600 "$folder/data/server.key"

  # Password logins alone: over the socket, and over TCP only through TLS.
  as_owner tee "$folder/data/pg_hba.conf" >/dev/null <<'EOF'
local     all  all                 scram-sha-256
hostssl   all  all  127.0.0.1/32   scram-sha-256
hostnossl all  all  127.0.0.1/32   reject
EOF

  as_owner tee -a "$folder/data/postgresql.conf" >/dev/null <<EOF
# The tests' server: throwaway, so durability is traded for speed.
listen_addresses = '127.0.0.1'
unix_socket_directories = '$folder'
unix_socket_permissions = 0777
ssl = on
ssl_cert_file = 'server.crt'
ssl_key_file = 'server.key'
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
log_min_messages = warning
EOF

  # A free port: one found unused, retried with another when the server could not bind it.
  local port="" tries
  for tries in $(seq 10); do
    port=$(( 20000 + RANDOM % 40000 ))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    : >"$folder/server.log"
    chown "$owner:" "$folder/server.log" 2>/dev/null || true
    if as_owner "$bindir/pg_ctl" start -D "$folder/data" -l "$folder/server.log" -w -t 30 \
         -o "-p $port" >/dev/null 2>&1; then
      break
    fi
    grep -qi "could not bind\|address already in use\|could not create .*socket" "$folder/server.log" \
      || { cat "$folder/server.log" >&2; fail "the server did not start"; }
    port=""
  done
  [ -n "$port" ] || { cat "$folder/server.log" >&2; fail "no free port found for the server"; }

  "$bindir/pg_isready" -q -h "$folder" -p "$port" -t 20 \
    || { cat "$folder/server.log" >&2; fail "the server does not accept connections on $folder"; }
  write_env "$folder" "$port" "$password"
  echo "pgserver: running in $folder, socket there, TLS on 127.0.0.1:$port"
}

write_env() {
  (umask 077 && cat >"$envfile.new" <<EOF
folder=$1
port=$2
user=velmora_admin
password=$3
EOF
  mv -f "$envfile.new" "$envfile")
}

case "$action" in
  start) start ;;
  stop) stop_recorded ;;
  *) fail "unknown action '$action'" ;;
esac
