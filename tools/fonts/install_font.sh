#!/usr/bin/env bash
# Copies the game's label font, M PLUS 1 ExtraBold from Debian's fonts-mplus,
# unchanged into Resources/fonts/DozerTwo.ttf (the file name the game asks for),
# with its copyright notice and licence beside it.
# Usage: tools/fonts/install_font.sh [OUT_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../Resources/fonts}
package=fonts-mplus
face=Mplus1-ExtraBold.otf

list=$(dpkg -L "$package" 2>/dev/null) \
  || { echo "font: Debian package $package is not installed (run tools/setup.sh)" >&2; exit 1; }
source_font=$(grep "/$face\$" <<<"$list" | head -n 1)
copyright=$(grep "/doc/$package/copyright\$" <<<"$list" | head -n 1)
if [ -z "$source_font" ] || [ ! -f "$source_font" ]; then
  echo "font: $package does not contain $face" >&2
  exit 1
fi
if [ -z "$copyright" ] || [ ! -f "$copyright" ]; then
  echo "font: $package has no copyright file" >&2
  exit 1
fi

mkdir -p "$out"
# The OFL lets us bundle the font and name the file as we like, provided the
# font itself is not modified: a plain byte copy.
cp "$source_font" "$out/DozerTwo.ttf"

# The notice of the font files ("Files: *") and the text of their licence, taken
# from the Debian copyright file (machine-readable format: indented, "." = blank line).
{
  echo "DozerTwo.ttf is M PLUS 1 ExtraBold ($face), unmodified, from the M+ FONTS project."
  echo
  awk '/^Files: \*$/ { files = 1; next }
       files && /^Copyright:/ { sub(/^Copyright: */, "Copyright "); print; exit }' "$copyright"
  echo
  echo "This Font Software is licensed under the SIL Open Font License, Version 1.1."
  echo
  awk '/^License: OFL-1.1$/ { text = 1; next }
       /^[^ ]/ { text = 0 }
       text && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$copyright"
} >"$out/DozerTwo-LICENSE.txt"

if ! grep -q "SIL OPEN FONT LICENSE\|Open Font License" "$out/DozerTwo-LICENSE.txt" \
   || ! grep -q "^Copyright " "$out/DozerTwo-LICENSE.txt"; then
  echo "font: could not read the notice and licence from $copyright" >&2
  exit 1
fi
echo "font: installed DozerTwo.ttf ($(wc -c <"$out/DozerTwo.ttf") bytes) and its licence"
