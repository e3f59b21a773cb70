#!/usr/bin/env bash
# Builds the Debian package as install_package does and runs lintian on it. Fails on any
# error, and on any warning whose tag is not in the list below with the reason it stays (the
# README's table gives the same reasons). Also checks that the newest entry of the package's
# changelog names the package's own version.
#   tests/install/lintian.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The warnings that stay, one line of reason each.
declare -A allowed=(
  [initial-upload-closes-no-bugs]="the package is not uploaded to Debian, so its first changelog entry has no ITP bug to close"
  [maintscript-calls-ldconfig]="CPack adds ldconfig to postinst and postrm for any .so under /usr/lib and has no switch to leave it out; our .so is the sqlite3 extension, loaded by path, so the call is only needless (empty scripts would trade it for maintainer-script-empty)"
)

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)

version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -x "$deb" "$work/root"
newest=$(gzip -dc "$work/root/usr/share/doc/sonorelo/changelog.Debian.gz" | head -1)
[[ $newest == "sonorelo ($version) "* ]] \
  || fail "the changelog's newest entry is '$newest', the package's version $version"

status=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" || status=$?
# 0: nothing at the error level; 1: errors (reported below); anything else: lintian failed.
[ "$status" -le 1 ] || fail "lintian could not check the package: $(cat "$work/lintian.err")"

problems=()
while read -r level _ tag rest; do
  case $level in
    E:) problems+=("error $tag $rest") ;;
    W:) [ -n "${allowed[$tag]:-}" ] || problems+=("warning $tag $rest") ;;
  esac
done <"$work/lintian.txt"

echo "lintian on $(basename "$deb"):"
cat "$work/lintian.txt"
if [ ${#problems[@]} -gt 0 ]; then
  printf 'FAIL: %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "lintian: OK"
