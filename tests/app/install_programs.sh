#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a musician gets there: every program
# in bin/ has a manual page that man renders without a warning, the renderer's page lists every
# option its --help does, and the twelve factory sounds are there as VST3 presets.
#   install_programs.sh <build folder>
set -uo pipefail

build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for program in Borstenharfe borstenharfe-render; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  page="$prefix/share/man/man1/$name.1.gz"
  if [ ! -f "$page" ]; then fail "$name has no manual page"; continue; fi
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $name.1: $warnings"
done

# Generated from --help, so every option there is in the page (as roff writes it: \-\-name).
if [ -x "$prefix/bin/borstenharfe-render" ]; then
  page=$(zcat "$prefix/share/man/man1/borstenharfe-render.1.gz" | sed 's/\\-/-/g')
  for option in $("$prefix/bin/borstenharfe-render" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "borstenharfe-render(1) does not mention $option"
  done
fi

presets="$prefix/share/vst3/presets/Velmora Soft/Borstenharfe"
count=$(find "$presets" -name '*.vstpreset' 2>/dev/null | wc -l)
[ "$count" = 12 ] || fail "$count VST3 presets under share/vst3/presets/Velmora Soft/Borstenharfe, expected 12"
[ -f "$presets/Alter Eber.vstpreset" ] || fail "no \"Alter Eber.vstpreset\""

((failures == 0)) && echo "ok: $(ls "$prefix/bin" | wc -l) programs with manual pages, $count VST3 presets"
((failures == 0))
