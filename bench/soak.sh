#!/bin/sh
# bench/soak.sh N
#
# The crash soak. N times: a fresh collection folder (sonorelo-tables create); the soak child
# (sonorelo-soakchild) opens its four tables through the data module, creates the fourteen
# indexes and does random user actions in a running event loop, journalling each action before
# it touches the files and again once it is committed; after a random 50 to 1500 ms it is
# killed with SIGKILL. Then the program starts on the folder, as a user would start it after the
# crash (sonorelo-soakchild DIR --start: the data module completes an action the kill cut
# between the files, and opens the four tables); `sonorelo-tables check` must pass, and
# sonorelo-soakcheck compares the files with the journal: every record of a committed action is
# there with its journalled values, every journalled deletion is gone, nothing else is there, and
# the action in flight at the kill is in every file or in none. Prints one line:
#   soak: N runs, K records checked, L lost, C corrupt, T torn (A actions completed by the start)
# L counts records missing, with other values, undeleted or unaccounted for (and committed
# indexes missing); C counts runs whose files failed the start, `sonorelo-tables check`,
# SQLite's integrity check, or could not be read; T counts runs whose action in flight reached
# some files and not others (each is listed in build/soak/torn.log); A counts runs whose kill
# fell between the commits of an action's files, which the start then completed from the
# action's record (sonorelo.acao). Exits 1 when L, C or T is
# not zero, or when a child ended by itself (it reports on standard error what went wrong). A
# failing run's folder is kept under build/soak/ with the child's log, the journal and the
# checks' output; the others are removed.
#
# Builds nothing: cmake --build build --target sonorelo-tables sonorelo-soakchild sonorelo-soakcheck
# The programs are taken from build/bin and the runs made in build/soak, or in the folders that
# SONORELO_BIN and SONORELO_SOAK_DIR name (another build's).
# Runtime: about a second per run (N = 200 takes some three to four minutes on the 2-core
# build machine).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${SONORELO_BIN:-"$root/build/bin"}

case ${1:-} in
    '' | *[!0-9]*)
        echo "usage: bench/soak.sh N" >&2
        exit 2
        ;;
esac
runs=$1

for tool in sonorelo-tables sonorelo-soakchild sonorelo-soakcheck; do
    if [ ! -x "$bin/$tool" ]; then
        echo "soak.sh: $bin/$tool is missing; build it first: cmake --preset default &&" \
            "cmake --build build --target sonorelo-tables sonorelo-soakchild sonorelo-soakcheck" >&2
        exit 1
    fi
done

work=${SONORELO_SOAK_DIR:-"$root/build/soak"}
mkdir -p "$work"
rm -f "$work/torn.log"

random() { od -An -N4 -tu4 /dev/urandom | tr -d ' \n'; }

checked=0
lost=0
corrupt=0
failed=0
torn=0
completed=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    run="$work/run-$i"
    rm -rf "$run"
    mkdir -p "$run/collection"
    "$bin/sonorelo-tables" create "$run/collection" >/dev/null

    sequence=$(random)
    delay=$((50 + $(random) % 1451))
    "$bin/sonorelo-soakchild" "$run/collection" "$run/journal" "$sequence" 2>"$run/child.log" &
    child=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$child" 2>/dev/null || true
    status=0
    # (the shell would say "Killed")
    wait "$child" 2>/dev/null || status=$?
    what="run $i (sequence $sequence, killed after $delay ms)"

    keep=0
    if [ "$status" -ne 137 ]; then  # 128 + SIGKILL: anything else means it stopped by itself
        failed=$((failed + 1))
        keep=1
        echo "soak: $what: the child ended by itself with status $status: $(cat "$run/child.log")" >&2
    fi

    bad=0
    [ -e "$run/collection/sonorelo.acao" ] && completed=$((completed + 1))
    if ! "$bin/sonorelo-soakchild" "$run/collection" --start >"$run/start.log" 2>&1; then
        bad=1
        echo "soak: $what: the start after the kill failed: $(cat "$run/start.log")" >&2
    fi
    if ! "$bin/sonorelo-tables" check "$run/collection" >"$run/check.log" 2>&1; then
        bad=1
        echo "soak: $what: sonorelo-tables check failed: $(cat "$run/check.log")" >&2
    fi
    if result=$("$bin/sonorelo-soakcheck" "$run/collection" "$run/journal" 2>"$run/verify.log"); then
        set -- $result
        checked=$((checked + $1))
        lost=$((lost + $2))
        if [ "$3" -ne 0 ]; then
            torn=$((torn + 1))
            keep=1
            echo "$what: $(grep '^torn: ' "$run/verify.log" | cut -c7-)" >>"$work/torn.log"
            echo "soak: $what: the action in flight is torn: $(grep '^torn: ' "$run/verify.log" | cut -c7-)" >&2
        fi
        if [ "$2" -ne 0 ]; then
            keep=1
            echo "soak: $what: $2 lost:" >&2
            head -n 20 "$run/verify.log" >&2
        fi
    else
        bad=1
        echo "soak: $what: the files could not be read:" >&2
        head -n 20 "$run/verify.log" >&2
    fi
    corrupt=$((corrupt + bad))
    [ "$bad" -eq 0 ] || keep=1

    if [ "$keep" -eq 0 ]; then
        rm -rf "$run"
    else
        echo "soak: $what: kept in $run" >&2
    fi
done

echo "soak: $runs runs, $checked records checked, $lost lost, $corrupt corrupt, $torn torn" \
    "($completed actions completed by the start)"
if [ "$failed" -ne 0 ]; then
    echo "soak: $failed children ended by themselves (see above)" >&2
fi
[ "$lost" -eq 0 ] && [ "$corrupt" -eq 0 ] && [ "$torn" -eq 0 ] && [ "$failed" -eq 0 ]
