#!/usr/bin/env bash
# The screenshot gallery: every screen of the game at four frame sizes, from recordings
# replayed in a window (under Xvfb when there is no display), with a contact sheet per size.
#
#   tools/gallery.sh BUILD_DIR [OUT_DIR]     (OUT_DIR defaults to BUILD_DIR/gallery)
#
# The recordings and their shot lists are in tests/data/gallery/ (written by
# tools/gallery/make_recordings.py). Every run starts from the fixture settings file and
# passes --fail-on-warning: a warning or an error fails the gallery. Exits 0 when every
# shot is written, 1 when a run fails, 77 when no X server can be started.
# GALLERY_SIZES="1136x640 2048x1536" makes only those sizes.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:?usage: tools/gallery.sh BUILD_DIR [OUT_DIR]}"
out="${2:-$build/gallery}"
game="$build/quindlevarsol"
data="$root/tests/data/gallery"
[ -x "$game" ] || { echo "gallery: no game at $game" >&2; exit 1; }

# Windowed runs need a display; one Xvfb server for the whole gallery.
if [ -z "${GALLERY_IN_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "gallery: xvfb-run is not installed" >&2; exit 77; }
    if ! xvfb-run -a -s "-screen 0 2600x1700x24" true 2>/dev/null; then
        echo "gallery: Xvfb cannot start" >&2
        exit 77
    fi
    GALLERY_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 2600x1700x24" "$0" "$@"
fi

export SDL_AUDIODRIVER=dummy  # no sound device: no warning about one
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# replay RECORDING SIZE SHOTS LANGUAGE [flags...]: the shots of SHOTS (frame name lines)
# into out/SIZE; LANGUAGE ("" = as the caller's) is the game's LC_ALL.
replay() {
    local recording="$1" size="$2" shots="$3" language="$4"
    shift 4
    local folder="$work/data-$size-$(basename "$recording" .rec)"
    mkdir -p "$folder" "$out/$size"
    cp "$data/settings.xml" "$folder/UserDefault.xml"
    local flags=()
    while read -r frame name; do
        [ -n "$frame" ] && flags+=(--screenshot-at "$frame:$out/$size/$name.png")
    done < "$shots"
    if ! env ${language:+LC_ALL=$language} "$game" --replay "$recording" --data-dir "$folder" --resources "$root/Resources" \
            --fail-on-warning "${flags[@]}" "$@" > "$folder/log" 2>&1; then
        echo "gallery: $(basename "$recording") failed:" >&2
        status=1
    fi
    if grep -E '^[WE]/' "$folder/log" >&2; then status=1; fi
}

for rec in "$data"/tour-*.rec; do
    size="$(basename "$rec" .rec)"
    size="${size#tour-}"
    if [ -n "${GALLERY_SIZES:-}" ] && [[ " $GALLERY_SIZES " != *" $size "* ]]; then continue; fi
    replay "$rec" "$size" "${rec%.rec}.shots" ""
    echo "100 house-ad" > "$work/house-ad.shots"
    # The title asks its host for the popup only in Japanese.
    replay "$data/house-ad-$size.rec" "$size" "$work/house-ad.shots" ja_JP.UTF-8 --house-ad
    names=()
    while read -r _ name; do names+=("$out/$size/$name.png"); done < "${rec%.rec}.shots"
    names+=("$out/$size/house-ad.png")
    missing=0
    for f in "${names[@]}"; do [ -s "$f" ] || { echo "gallery: missing $f" >&2; missing=1; }; done
    if [ "$missing" = 0 ]; then
        montage -label '%t' "${names[@]}" -tile 4x -geometry 480x270+6+6 -pointsize 18 \
            "$out/contact-$size.png"
        echo "gallery: $out/contact-$size.png (${#names[@]} shots)"
    else
        status=1
    fi
done
exit "$status"
