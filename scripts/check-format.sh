#!/usr/bin/env bash
# Checks that every tracked C++ source and header matches the tree's .clang-format (Debian's
# clang-format 14, installed by install-deps.sh); fails naming the files that do not. Changes
# nothing: `clang-format -i FILE` formats a file named here.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "check-format: clang-format is not installed (scripts/install-deps.sh)" >&2; exit 2; }
off=()
while IFS= read -r -d '' file; do
  "$clang_format" --dry-run -Werror --style=file "$file" >/dev/null 2>&1 || off+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#off[@]} -ne 0 ]; then
  echo "check-format: ${#off[@]} files do not match .clang-format:" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
echo "check-format: every file matches .clang-format"
