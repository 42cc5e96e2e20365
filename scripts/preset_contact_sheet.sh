#!/usr/bin/env bash
# Renders every built-in preset on the generated mid-key photo and lays the renders out as
# contact sheets, one per section, with the preset names as captions (ImageMagick montage).
#   scripts/preset_contact_sheet.sh [build folder] [output folder]
# The renders come from the presets test, which writes them when LUMIYO_PRESET_SHEET_DIR is
# set; the sheets land in the output folder (default: the build folder's preset-sheets/).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="${2:-$build/preset-sheets}"
test_binary="$build/test_resources"
[ -x "$test_binary" ] || { echo "no $test_binary: build the tree first"; exit 1; }
command -v montage >/dev/null || { echo "montage (ImageMagick) is missing"; exit 1; }

renders="$(mktemp -d)"
trap 'rm -rf "$renders"' EXIT
home="$(mktemp -d)"
trap 'rm -rf "$renders" "$home"' EXIT
# The test binary keeps its preference store in a home of its own, as under CTest.
env HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen LUMIYO_PRESET_SHEET_DIR="$renders" \
  "$test_binary" --gtest_filter='*DefaultFavoriteFiltersSection*' >/dev/null || true

mkdir -p "$out"
for dir in "$renders"/*/; do
  section="$(basename "$dir")"
  files=()
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$dir" -name '*.ppm' -print0 | sort -z)
  [ "${#files[@]}" -gt 0 ] || continue
  montage -label '%t' -font DejaVu-Sans -pointsize 13 -background '#2b2b2b' -fill '#e8e8e8' \
    -geometry 240x160+6+6 -tile 6x -title "$section" "${files[@]}" "$out/$section.png"
  echo "$out/$section.png"
done
