#!/usr/bin/env bash
# Checks that every tracked C++ file (*.cpp, *.h) is formatted with the tree's .clang-format
# (clang-format 14). Names each file that is not, with the command that formats it; exits 1
# then. Without git (a tarball), every such file below src, tests, bench and fuzz is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$format" >/dev/null; then
  echo "$format not found: scripts/deps.sh installs it" >&2
  exit 1
fi

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

report=$(mktemp)
trap 'rm -f "$report"' EXIT
# A tracked file deleted in the working tree is skipped; clang-format reads the rest in
# batches on four processes.
list_files | while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
  xargs -0 -r -n 64 -P 4 "$format" --dry-run -Werror --ferror-limit=1 2>"$report" || true
bad=$(grep -o '^[^:]*:[0-9]*:[0-9]*: error' "$report" | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "Not formatted with .clang-format ($format):"
  printf '  %s\n' $bad
  echo "Format them with: $format -i <file>..."
  exit 1
fi
if [ -s "$report" ]; then
  # clang-format itself failed (an unreadable file, a bad .clang-format).
  cat "$report" >&2
  exit 1
fi
echo "All tracked C++ files are formatted."
