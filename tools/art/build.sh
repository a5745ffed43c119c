#!/usr/bin/env bash
# Rebuilds the game's images: art/ SVG sources -> sprite sheets, plists and single images
# in Resources/images/, a contact sheet in build/art/, then checks every required name.
#   bash tools/art/build.sh                 regenerate the SVGs from the scripts, then pack
#   bash tools/art/build.sh --no-generate   pack the SVGs in art/ as they are (hand edits)
# Needs python3 and rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../.."

generate=1
case "${1:-}" in
  "") ;;
  --no-generate) generate=0 ;;
  *) echo "build.sh: unknown option '$1' (use --no-generate or nothing)" >&2; exit 2 ;;
esac

for tool in python3 rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "build.sh: $tool not found (install librsvg2-bin / python3)" >&2; exit 1; }
done

export PYTHONDONTWRITEBYTECODE=1
if [ "$generate" = 1 ]; then
  python3 tools/art/make_svgs.py
fi
python3 tools/art/pack_sheets.py
python3 tools/art/make_icon.py
python3 tools/art/contact_sheet.py
python3 tools/art/check_names.py
