#!/usr/bin/env bash
# Lists the private and protected data members that are not named `_member`, with
# clang-tidy over a build's compile database; --fix renames each one and every use of it.
#   tools/format/naming.sh BUILD_DIR [--fix] [SOURCE_REGEX]
# SOURCE_REGEX picks the translation units (and the headers reported); by default the
# engine, the platform code, the tests and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 1 ] || [ ! -f "$1/compile_commands.json" ]; then
  echo "usage: $0 BUILD_DIR [--fix] [SOURCE_REGEX] (BUILD_DIR holds compile_commands.json)" >&2
  exit 2
fi
build=$1
shift
fix=()
if [ "${1:-}" = "--fix" ]; then
  fix=(-fix)
  shift
fi
sources=${1:-"/(engine|platform|tests|bench)/"}

run_clang_tidy="${RUN_CLANG_TIDY:-run-clang-tidy}"
if ! command -v "$run_clang_tidy" >/dev/null 2>&1; then
  echo "naming: $run_clang_tidy not found (Debian package clang-tidy)" >&2
  exit 77
fi

prefix=readability-identifier-naming
config="{Checks: '-*,$prefix', CheckOptions: [{key: $prefix.PrivateMemberPrefix, value: '_'},"
config+=" {key: $prefix.ProtectedMemberPrefix, value: '_'}]}"
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
# The compiler's own flags that clang does not know show up as errors; only the naming
# warnings are of interest.
"$run_clang_tidy" -p "$build" -j "$jobs" -quiet "${fix[@]}" -config="$config" \
  -header-filter=".*${sources}.*" "$sources" 2>/dev/null |
  sed 's/\x1b\[[0-9;]*m//g' | grep "warning: .*\\[$prefix\\]" | sort -u || true
