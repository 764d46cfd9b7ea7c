#!/usr/bin/env bash
# Renders every screen and popup of the game from the headless scripts beside
# this file and puts each window size's pictures on one contact sheet.
#   contact_sheet.sh QUIBBLY_BINARY OUT_DIR [WxH ...]
# Each script may start with "#prefs {json}" (stored settings to start from) and
# "#args ..." (more command-line options); "screenshot @" saves the picture under
# the script's name, "screenshot @x" under the name with "-x" added.
# Writes OUT_DIR/WxH/*.png and OUT_DIR/screens-WxH.png; exits non-zero when a
# script fails.
set -euo pipefail
bin=$1
out=$2
shift 2
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(720x1280 1280x720 1024x768)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for size in "${sizes[@]}"; do
  dir="$out/$size"
  mkdir -p "$dir"
  rm -f "$dir"/*.png
  for script in "$here"/scripts/*.txt; do
    name=$(basename "$script" .txt)
    run="$work/$name-$size"
    mkdir -p "$run/data"
    prefs=$(sed -n 's/^#prefs //p' "$script" | head -1)
    args=$(sed -n 's/^#args //p' "$script" | head -1)
    opts=()
    if [ -n "$prefs" ]; then
      printf '%s\n' "$prefs" > "$run/prefs.json"
      opts+=(--prefs "$run/prefs.json")
    fi
    sed -e "s|^screenshot @\$|screenshot $dir/$name.png|" \
        -e "s|^screenshot @\\(.*\\)\$|screenshot $dir/$name-\\1.png|" "$script" > "$run/script.txt"
    # shellcheck disable=SC2086
    if ! "$bin" --headless --seed 7 --window "$size" --data-dir "$run/data" "${opts[@]}" $args \
         --script "$run/script.txt" > "$run/out.txt" 2> "$run/err.txt"; then
      echo "contact_sheet: $name at $size failed:" >&2
      grep -v '^\[' "$run/err.txt" | tail -5 >&2 || true
      failed=1
    fi
  done
  if command -v montage > /dev/null; then
    w=${size%x*}
    h=${size#*x}
    tw=$(( w > h ? 400 : 280 ))
    th=$(( tw * h / w ))
    montage -label '%t' -font /usr/share/fonts/truetype/lato/Lato-Medium.ttf -pointsize 18 -fill white -background '#202030' \
      -geometry "${tw}x${th}+8+8" -tile 6x "$dir"/*.png "$out/screens-$size.png"
    echo "contact_sheet: $out/screens-$size.png"
  else
    echo "contact_sheet: no montage (imagemagick); pictures are in $dir" >&2
  fi
done
exit $failed
