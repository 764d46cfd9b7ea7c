#!/usr/bin/env bash
# install_test.sh CMAKE BUILD
# Installs BUILD into a temporary prefix, checks the installed layout, and runs the
# installed game headless from an unrelated folder with no QUIBBLY_RESOURCES, so it
# has to find the resources it installed.
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log"

fail=0
for f in bin/quibbly bin/quibbly-server \
         share/quibbly/resources/Levels/Level1.json share/quibbly/resources/Fonts/Lato-Regular.ttf \
         share/quibbly/resources/config/config.json share/quibbly/server.json \
         share/applications/quibbly.desktop share/icons/hicolor/128x128/apps/quibbly.png \
         share/doc/quibbly/LICENSE share/doc/quibbly/THIRD-PARTY.md; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
[ "$fail" = 0 ] || exit 1

# The desktop entry starts the installed program and names the installed icon.
desktop=$prefix/share/applications/quibbly.desktop
grep -qx 'Exec=quibbly' "$desktop" || { echo "quibbly.desktop: Exec is not quibbly"; exit 1; }
grep -qx 'Icon=quibbly' "$desktop" || { echo "quibbly.desktop: Icon is not quibbly"; exit 1; }
if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$desktop"; fi

unset QUIBBLY_RESOURCES
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf 'wait 0.5\nnode playButton\n' > "$work/script.txt"
status=0
"$prefix/bin/quibbly" --headless --data-dir "$work/data" --script "$work/script.txt" \
  > "$work/out.txt" 2> "$work/err.txt" || status=$?
if [ "$status" != 0 ] || ! grep -q '"text":"PLAY"' "$work/out.txt" || grep -qi 'resource' "$work/err.txt"; then
  echo "the installed game failed (exit $status)"
  echo "--- stdout"; cat "$work/out.txt"
  echo "--- stderr"; cat "$work/err.txt"
  exit 1
fi
echo "installed and ran from $prefix"
