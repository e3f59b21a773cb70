#!/usr/bin/env bash
# Lays the program out in a scratch folder, as `cmake --install` does (install) or as the
# Debian package unpacked with dpkg-deb -x (package), and checks that what is there works on
# its own, by its installed paths: the validators pass on the desktop entry and the AppStream
# description, each program has a manual page that man renders cleanly, the tool finds the help file and the collation extension beside it, the stock
# sqlite3 shell loads that extension, and the launcher of the menu entry makes the user's
# collection folder on a first start, reuses it after, takes a folder given to it, and starts
# the installed program there (offscreen), which opens the tables.
#   tests/install/installed.sh install|package BUILD_DIR
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
case $mode in
  install)
    cmake --install "$build" --prefix "$root/usr" >/dev/null ;;
  package)
    (cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
    deb=$(ls "$work"/package/*.deb)
    dpkg-deb -x "$deb" "$root"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
    for needed in libqt6widgets6 libqt6svg6 libsqlite3-0 libicu; do
      [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed"
    done ;;
  *) fail "mode install or package, not $mode" ;;
esac
prefix=$root/usr
bin=$prefix/bin

# What the menu and the software centres read.
desktop=$prefix/share/applications/org.sonorelo.Sonorelo.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.sonorelo.Sonorelo.metainfo.xml" \
  >/dev/null || fail "appstreamcli validate"
exec_line=$(grep '^Exec=' "$desktop"); icon=$(grep '^Icon=' "$desktop")
[ -x "$bin/${exec_line#Exec=}" ] || fail "the entry's $exec_line is not installed"
[ -f "$prefix/share/icons/hicolor/scalable/apps/${icon#Icon=}.svg" ] \
  || fail "the entry's $icon is not installed"

# Every program has its manual page, which man renders without a warning.
for program in "$bin"/*; do
  page=$prefix/share/man/man1/$(basename "$program").1.gz
  [ -f "$page" ] || fail "$(basename "$program") has no manual page"
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
done

# Nothing installed reaches back into the build tree.
for program in "$bin"/* "$prefix"/lib/sonorelo/*; do
  ! readelf -d "$program" | grep -qi 'path' || fail "$program carries a library path"
done

# The tool names the help file and the extension where they were installed.
help=$("$bin/sonorelo-tables" --help)
grep -qxF "Arquivo de ajuda: $prefix/share/sonorelo/sonor95.hlp" <<<"$help" \
  || fail "the tool does not find the installed help file: $(tail -2 <<<"$help")"
extension=$prefix/lib/sonorelo/sonorelo_collation.so
grep -qxF "Ordenação para o shell sqlite3 (carregue com .load): $extension" <<<"$help" \
  || fail "the tool does not find the installed extension: $(tail -1 <<<"$help")"

# The demo collection made by the installed tool, read by the stock shell through the
# installed extension: the indexes over the collation check, and a search ignores case.
"$bin/sonorelo-tables" demo "$work/demo" >/dev/null
# (A sanitized extension needs its runtime loaded first into the unsanitized shell.)
answer=$(LD_PRELOAD=${SONORELO_SHELL_PRELOAD:-} sqlite3 "$work/demo/Musica.db" ".load ${extension%.so}" "PRAGMA integrity_check" \
  "SELECT count(*) > 0 FROM Musica WHERE Artista = 'ZÉ MARIANO' COLLATE PTBR")
[ "$answer" = $'ok\n1' ] || fail "the shell with the installed extension answered: $answer"

# Starts the launcher and waits until the program it starts runs in `folder` and holds the
# tables; then ends it.
run_launcher() {
  local folder=$1; shift
  "$bin/sonorelo-launcher" "$@" &
  pid=$!
  for _ in $(seq 300); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$bin/sonorelo" ] &&
       [ "$(readlink "/proc/$pid/cwd")" = "$folder" ] &&
       ! "$bin/sonorelo-tables" check "$folder" >/dev/null 2>&1; then
      local check
      check=$("$bin/sonorelo-tables" check "$folder" 2>&1 || true)
      grep -q 'em uso' <<<"$check" || fail "the program in $folder: $check"
      kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
      return
    fi
    kill -0 "$pid" 2>/dev/null || fail "the launcher ended before the program held $folder"
    sleep 0.1
  done
  fail "the program did not start in $folder and hold its tables"
}

export HOME=$work/home
unset XDG_DATA_HOME
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
collection=$HOME/.local/share/sonorelo
run_launcher "$collection"
for table in Artista.DB CD.db Retirada.DB Musica.db; do
  [ -f "$collection/$table" ] || fail "the first start did not make $table"
done
# A record of the user's, then a second start: the same files, the record kept.
mkdir "$work/csv" && printf 'Artista\r\nDona Zica\r\n' >"$work/csv/Artista.csv"
"$bin/sonorelo-tables" import "$collection" "$work/csv" >/dev/null
run_launcher "$collection"
check=$("$bin/sonorelo-tables" check "$collection")
grep -q '^Artista.DB: 1 registro;' <<<"$check" || fail "the second start made new files: $check"

run_launcher "$work/given folder" "$work/given folder"
[ -f "$work/given folder/Musica.db" ] || fail "the given folder has no table files"
export XDG_DATA_HOME=$work/data
run_launcher "$XDG_DATA_HOME/sonorelo"
echo "$mode: OK"
