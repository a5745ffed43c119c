#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks it as a player's system would use
# it: the installed executable runs headless for 60 frames from another folder on the
# installed files alone, answers --version from PATH, the menu entry and the AppStream
# file validate and name what is installed, the icons have their sizes and the font's
# licence lies beside the font.
#   check_install.sh BUILD_DIR VERSION [CMAKE]
set -euo pipefail
build=$1
version=$2
cmake=${3:-cmake}
app_id=jp.korbastelin.Quindlevarsol

fail() { echo "check_install: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "check_install: $tool is not installed (tools/setup.sh installs it)"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" > "$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install failed"; }
data=$prefix/share/quindlevarsol

# The executable, started from a folder with no game files, on a settings folder of its own.
mkdir -p "$scratch/elsewhere"
status=0
(cd "$scratch/elsewhere" && "$prefix/bin/quindlevarsol" --headless --frames 60 \
   --data-dir "$scratch/data") > "$scratch/run.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/run.log"; fail "the installed executable exited with $status"; }
grep -qxF "I/shell: game files from $data" "$scratch/run.log" ||
  { cat "$scratch/run.log"; fail "the installed executable did not use $data"; }
grep -q "headless run done: 60 frames" "$scratch/run.log" || { cat "$scratch/run.log"; fail "no 60 frames"; }
if grep -E '^[WE]/' "$scratch/run.log"; then fail "the installed game logged warnings or errors"; fi

answer=$(cd "$scratch/elsewhere" && env PATH="$prefix/bin:/usr/bin:/bin" quindlevarsol --version)
[ "$answer" = "quindlevarsol $version" ] || fail "--version from PATH said '$answer'"

# The menu entry and the AppStream description.
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused $metainfo"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the entry starts '$exec_name', which is not installed"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The icon the entry names, at every size, each PNG as large as its folder says.
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon $icon.png"
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"

# The font travels with its licence.
for font in "$data"/fonts/*.ttf; do
  [ -f "${font%.ttf}-LICENSE.txt" ] || fail "no licence beside $(basename "$font")"
done
echo "check_install: installed into a scratch prefix and checked"
