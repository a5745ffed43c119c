#!/usr/bin/env bash
# Formats every tracked C++ file with the repository's .clang-format, or, with --check,
# lists the files that differ from it and exits 1. Exits 77 (skipped) when clang-format
# or the git checkout is missing, so a source tarball still runs its tests.
set -euo pipefail
cd "$(dirname "$0")/../.."

mode=fix
if [ "${1:-}" = "--check" ]; then
  mode=check
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--check]" >&2
  exit 2
fi

clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "format: $clang_format not found (Debian package clang-format)" >&2
  exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format: not a git checkout; the tracked files are unknown" >&2
  exit 77
fi

files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h')

if [ "$mode" = fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i
  exit 0
fi

# One line per file that would change, then the first lines of what clang-format reports.
status=0
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" --dry-run -Werror 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  offenders=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
  echo "format: these files differ from .clang-format; run 'make format':"
  printf '  %s\n' $offenders
  printf '%s\n' "$report" | head -n 40
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
