#!/usr/bin/env bash
# Builds the Debian package with CPack, unpacks it into a scratch root with dpkg -x and
# checks its declared dependencies against the executable: every library it links
# directly must come from a declared package, and every library ldd loads for it from a
# declared package or one they depend on, so that installing the package on a clean
# system brings everything it loads. The unpacked executable must then start.
#   check_package.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$1
cpack=${2:-cpack}

fail() { echo "check_package: $*" >&2; exit 1; }
for tool in "$cpack" dpkg-deb dpkg-query readelf ldd; do
  command -v "$tool" >/dev/null || { echo "check_package: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/quindlevarsol_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no quindlevarsol_*.deb"
deb=${debs[0]}
dpkg -x "$deb" "$scratch/root"
exe=$scratch/root/usr/bin/quindlevarsol
[ -x "$exe" ] || fail "the package has no usr/bin/quindlevarsol"
[ -d "$scratch/root/usr/share/quindlevarsol" ] || fail "the package has no usr/share/quindlevarsol"

# Package names only: "a (>= 1) | b, c" -> a b c.
names() { tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:any//' -e 's/[[:space:]]//g' | grep -v '^$' || true; }
declared=$(dpkg-deb -f "$deb" Depends | names | sort -u)
[ -n "$declared" ] || fail "the package declares no dependencies"

# What the declared packages bring with them on this system; a virtual name (libjack-0.125)
# is brought by the installed packages that provide it.
provides=$(dpkg-query -W -f='${Package}\t${Provides}\n' | awk -F'\t' '$2 != ""')
providers() {
  awk -F'\t' -v name="$1" '{ n = split($2, v, ","); for (i = 1; i <= n; i++) {
    sub(/\(.*\)/, "", v[i]); gsub(/[ \t]/, "", v[i]); if (v[i] == name) print $1 } }' <<<"$provides"
}
closure=$declared
queue=$declared
while [ -n "$queue" ]; do
  next=""
  for p in $queue; do
    for d in $(dpkg-query -W -f='${Depends},${Pre-Depends}\n' "$p" 2>/dev/null | names) $(providers "$p"); do
      if ! grep -qxF "$d" <<<"$closure"; then
        closure+=$'\n'"$d"
        next+=" $d"
      fi
    done
  done
  queue=$next
done

# The package owning a library file; dpkg knows merged-/usr files under either name.
owner() {
  local path=$1 found
  for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path}"; do
    found=$(dpkg-query -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$found" ] &&
      { echo "$found"; return 0; }
  done
  return 1
}

ldd "$exe" > "$scratch/ldd.txt" || fail "ldd cannot read the packaged executable"
if grep -q "not found" "$scratch/ldd.txt"; then cat "$scratch/ldd.txt"; fail "a library is missing"; fi
needed=$(readelf -d "$exe" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no linked libraries"
problems=0
while read -r name _ path _; do
  [ -n "${path:-}" ] && [ "${path:0:1}" = / ] || continue
  package=$(owner "$path") || { echo "check_package: no package owns $path"; problems=1; continue; }
  if grep -qxF "$name" <<<"$needed"; then
    grep -qxF "$package" <<<"$declared" ||
      { echo "check_package: $name (linked) is in $package, which is not declared"; problems=1; }
  else
    grep -qxF "$package" <<<"$closure" ||
      { echo "check_package: $name (loaded) is in $package, which nothing declared brings"; problems=1; }
  fi
done < "$scratch/ldd.txt"
[ "$problems" -eq 0 ] || { cat "$scratch/ldd.txt"; fail "the declared dependencies miss what the executable loads"; }

answer=$(cd "$scratch" && "$exe" --version) || fail "the packaged executable does not start"
echo "check_package: $(basename "$deb") ($answer) declares $(wc -w <<<"$declared") packages, covering $(wc -l < "$scratch/ldd.txt") libraries"
