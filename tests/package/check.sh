#!/usr/bin/env bash
# Checks the Debian package that `cpack --preset package` made: its fields, its files against
# a staged `cmake --install` of the build, a declared dependency for every system library its
# programs link, and an installation into a throwaway root (dpkg --root, the maintainer
# scripts run against it): the installed tools answer --help, a data folder made by the
# installed mkdata is logged into by the installed program on a private X server, and so is
# a database that the installed mkdata makes on the tests' private PostgreSQL server (a
# workstation: the package and an Init.xml naming the server, TLS required), an upgrade and a
# removal keep the administrator's Init.xml, a purge removes it, and the data folder is never
# touched.
#   check.sh PACKAGE BUILD_DIR CMAKE VERSION
# Exits 77 (skipped) when no package was built; $VELMORA_PACKAGE_REQUIRED=1 makes that a failure.
set -euo pipefail
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
deb=$1 build=$2 cmake=$3 version=$4

if [ ! -f "$deb" ]; then
    echo "no package $deb: make it with 'cmake --preset package && cmake --build --preset package && cpack --preset package'"
    [ "${VELMORA_PACKAGE_REQUIRED:-0}" = 1 ] && exit 1
    exit 77
fi
work=$(mktemp -d)
xvfb=""
run=""
server_sql=""  # the tests' server, as its superuser, once a database was made there
cleanup() {
    [ -n "$run" ] && kill "$run" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    if [ -n "$server_sql" ]; then
        $server_sql -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1
        $server_sql -c "DROP ROLE IF EXISTS $account, ${database}_staff" >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_equal() {  # what, expected, actual
    [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

# The control fields.
expect_equal Package velmora "$(dpkg-deb -f "$deb" Package)"
expect_equal Version "$version" "$(dpkg-deb -f "$deb" Version)"
expect_equal Architecture amd64 "$(dpkg-deb -f "$deb" Architecture)"
expect_equal "file name" "velmora_${version}_amd64.deb" "$(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
declared() {  # package: named in Depends, with or without a version
    case ", $depends," in *", $1 "* | *", $1,"*) return 0 ;; esac
    return 1
}

# The files: those of a staged install of this build under /opt/velmora, the desktop entry
# where menus find it; nothing else (no registry, no Init.xml).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/package.list"
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /opt/velmora >/dev/null
(cd "$work/stage" && find . -type f) | sed -e 's|^\.||' \
    -e 's|^/opt/velmora/share/applications/|/usr/share/applications/|' | sort >"$work/install.list"
diff -u "$work/install.list" "$work/package.list" >&2 || fail "the package's files differ from the install's (a package older than the sources? make it again)"
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    [ -x "$work/control/$script" ] || fail "no maintainer script $script"
done

# Every system library a program or library of the package links is in a declared package.
dpkg-deb -x "$deb" "$work/extracted"
bin="$work/extracted/opt/velmora/bin"
ldconfig -p >"$work/libraries"
for elf in "$bin"/velmora "$bin"/mkdata "$bin"/regsvr "$bin"/*.so; do
    for lib in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        [ -e "$bin/$lib" ] && continue
        path=$(awk -v lib="$lib" '$1 == lib && /x86-64/ && !found {print $NF; found = 1}' "$work/libraries")
        [ -n "$path" ] || fail "$lib, linked by $(basename "$elf"), is not on this machine"
        owner=""
        for candidate in "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p') && [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no Debian package holds $path"
        declared "$owner" || fail "$owner ($lib) is not in Depends: $depends"
    done
done
declared qt6-qpa-plugins || fail "Qt's platform plugins are not in Depends: $depends"

# Built hardened: position-independent programs, every file's relocations read-only and
# bound at load, stack protectors and checked buffer functions compiled in.
for elf in "$bin"/velmora "$bin"/mkdata "$bin"/regsvr "$bin"/*.so; do
    name=$(basename "$elf")
    readelf -lW "$elf" | grep GNU_RELRO >/dev/null || fail "$name has no read-only relocations"
    readelf -dW "$elf" | grep -E '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' >/dev/null || fail "$name binds its symbols lazily"
done
for program in velmora mkdata regsvr; do
    readelf -hW "$bin/$program" | grep -E 'Type:[[:space:]]+DYN' >/dev/null || fail "$program is not position-independent"
done
imports() {  # symbol pattern: imported by some file of the package
    for elf in "$bin"/velmora "$bin"/mkdata "$bin"/regsvr "$bin"/*.so; do
        nm -D --undefined-only "$elf" | grep -E "$1" >/dev/null && return 0
    done
    return 1
}
imports ' __stack_chk_fail' || fail "no file of the package has stack protectors"
imports ' __[a-z0-9_]+_chk(@|$)' || fail "no file of the package calls a checked buffer function"

# Installed into a throwaway root, its maintainer scripts run against it.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg_in_root() {
    local options=(--root="$root" --force-script-chrootless --force-depends --log=/dev/null)
    [ "$(id -u)" -eq 0 ] || options+=(--force-not-root)
    dpkg "${options[@]}" "$@" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_in_root -i "$deb"
program="$root/opt/velmora/bin"
[ -f "$program/registry" ] || fail "the classes were not registered on installation"
grep -q "$program/libVelmora_Business.so" "$program/registry" || fail "the registry does not name the installed library"
[ -f "$root/usr/share/applications/velmora.desktop" ] || fail "no desktop entry"
grep -qx 'Exec="/opt/velmora/bin/velmora"' "$root/usr/share/applications/velmora.desktop" ||
    fail "the desktop entry does not start /opt/velmora/bin/velmora"
grep -qx 'Icon=/opt/velmora/share/icons/hicolor/48x48/apps/velmora.png' "$root/usr/share/applications/velmora.desktop" ||
    fail "the desktop entry does not show the installed icon"

# The installed tools answer for themselves, without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program/mkdata" --help >"$work/help" || fail "mkdata --help"
grep -q "mkdata" "$work/help" || fail "mkdata --help printed no usage"
expect_equal "velmora --help" \
    "Utilizare: velmora (fara argumente, din sesiunea grafica); documentatia: $root/opt/velmora/share/doc/velmora/README.md" \
    "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program/velmora" --help)"
[ -f "$root/opt/velmora/share/doc/velmora/README.md" ] || fail "the README named by --help is not installed"

# A data folder made by the installed mkdata, and the configuration as the README makes it.
data="$work/data"
printf 'parola-operator\n' | "$program/mkdata" create "$data" --code SJU01 --name "Spitalul Judetean" \
    --county Cluj --account operator >"$work/ids" || fail "mkdata create"
sed -e "s|@DATA@|$data|g" -e 's|<MyJudet>.*</MyJudet>|<MyJudet>13</MyJudet>|' \
    -e 's|<MySpital>.*</MySpital>|<MySpital>1</MySpital>|' "$program/Init.xml.template" >"$program/Init.xml"

# A logged-in start of the installed program on a private X server, with the keyboard alone.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
log_in() {  # account, password, what is logged into
    VELMORA_LOCK_FILE="$work/velmora.lock" QT_QPA_PLATFORM=xcb "$program/velmora" >"$work/run.log" 2>&1 &
    run=$!
    login=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --name '^Login$') || fail "no login window"
    xdotool windowfocus --sync "$login"
    xdotool type --delay 30 "$1"
    xdotool key Return
    xdotool type --delay 30 "$2"
    xdotool key Return Return
    timeout 30 xdotool search --sync --onlyvisible --name '^PROIECT VELMORA' >/dev/null ||
        { cat "$work/run.log" >&2; fail "the installed program did not open its main window after the login to $3"; }
    kill "$run"
    wait "$run" 2>/dev/null || true
    run=""
}
log_in operator parola-operator "$data"

# A workstation of a server database, set up as the README says: the package, a folder for
# its backups and exports, and Init.xml naming the server's database with TLS required; the
# database made by the installed mkdata as the server's administrator.
serverenv="$build/pgserver/server.env"
[ -f "$serverenv" ] || fail "no test server ($serverenv): the test needs the fixture pgserver"
folder="" port="" user="" password=""
# shellcheck disable=SC1090
. "$serverenv"
database="velmora_package_$$"
account="package_operator_$$"
server_sql="env PGPASSWORD=$password psql -X -q -h $folder -p $port -U $user -d postgres -v ON_ERROR_STOP=1"
$server_sql -c "CREATE DATABASE $database ENCODING 'UTF8' TEMPLATE template0" || fail "the test server made no database"
socket_uri="postgresql://$(printf %s "$folder" | sed 's|/|%2F|g'):$port/$database"
printf 'parola-server\n' | PGUSER=$user PGPASSWORD=$password "$program/mkdata" create "$socket_uri" --code SJU01 \
    --name "Spitalul Judetean" --county Cluj --account "$account" >"$work/server-ids" || fail "mkdata create on a server"
workstation="$work/workstation"
mkdir -p "$workstation/backup" "$workstation/export"
sed -e "s|@DATA@|$workstation|g" \
    -e "s|<MyDataBase>.*</MyDataBase>|<MyDataBase>postgresql://127.0.0.1:$port/$database?sslmode=require</MyDataBase>|" \
    -e 's|<MyJudet>.*</MyJudet>|<MyJudet>13</MyJudet>|' -e 's|<MySpital>.*</MySpital>|<MySpital>1</MySpital>|' \
    "$program/Init.xml.template" >"$program/Init.xml"
log_in "$account" parola-server "the server database $database"
ls -la --time-style=full-iso "$data" "$data/backup" "$data/export" | grep -v ' \.\.$' >"$work/data.before"

# An upgrade (the same package again) keeps Init.xml and registers again.
dpkg_in_root -i "$deb"
[ -f "$program/Init.xml" ] || fail "the upgrade removed Init.xml"
grep -q "$program/libQuillon.so" "$program/registry" || fail "the upgrade left the classes unregistered"

# A removal takes the program and its registry and keeps Init.xml; a purge takes Init.xml.
dpkg_in_root -r velmora
[ ! -e "$program/registry" ] && [ ! -e "$program/registry.lock" ] || fail "the removal left the registry"
[ -f "$program/Init.xml" ] || fail "the removal took Init.xml"
expect_equal "left after the removal" "$program/Init.xml" "$(find "$root/opt" -type f)"
[ ! -e "$root/usr/share/applications/velmora.desktop" ] || fail "the removal left the desktop entry"
dpkg_in_root -P velmora
[ ! -e "$root/opt/velmora" ] || fail "the purge left $(find "$root/opt/velmora")"
ls -la --time-style=full-iso "$data" "$data/backup" "$data/export" | grep -v ' \.\.$' >"$work/data.after"
diff -u "$work/data.before" "$work/data.after" >&2 || fail "the package touched the data folder"
echo "package $deb: fields, files, dependencies, installation, login, upgrade, removal and purge checked"
