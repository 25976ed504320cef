#!/usr/bin/env bash
# Makes the Debian package from this build with CPack and checks it as a musician would get it:
# its contents and control data, lintian (no errors), and a tree unpacked with dpkg-deb -x that
# plays: its renderer renders a factory sound, lv2info finds its LV2 bundle with the twelve
# presets, and JUCE's VST3 and LV2 hosting load its plug-ins (the host tests, run on the tree).
# Exits 77 (skipped) where the dpkg tools are missing.
#   package_test.sh <build folder> <plugin_host_tests program> <werksklaenge.tsv> [ON: libFLAC linked in]
set -uo pipefail

build="$(cd "${1:?build folder}" && pwd)"
host_tests=${2:?plugin_host_tests}
sound_list=${3:?werksklaenge.tsv}
flac_linked_in=${4:-OFF}
for tool in cpack dpkg-deb dpkg-shlibdeps lv2info; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not found (scripts/setup installs dpkg-dev and lilv-utils)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
uri="https://velmorasoft.example/plugins/borstenharfe"
copyright_texts=()

# gzip instead of xz: the same package, made faster.
(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/out/borstenharfe_*_amd64.deb 2>/dev/null)
[ -n "$deb" ] || { ls "$work/out"; echo "FAIL: no borstenharfe_<version>_amd64.deb"; exit 1; }
pass "cpack made $(basename "$deb")"

# Control data: dpkg-shlibdeps found the libraries (libc6 is among them).
control=$(dpkg-deb --field "$deb")
for field in "Package: borstenharfe" "Architecture: amd64" "Section: sound" "Maintainer: Velmora Soft <"; do
  grep -q "^$field" <<<"$control" || fail "control has no '$field'"
done
depends=$(sed -n 's/^Depends: //p' <<<"$control")
for library in libc6 libstdc++6 libx11-6 libasound2 libfreetype6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# Debian 12 names libFLAC's package libflac12 and Debian 13 libflac14: linked in, it is no dependency,
# and its licence is in the copyright file.
if [ "$flac_linked_in" = ON ]; then
  grep -q libflac <<<"$depends" && fail "Depends names libFLAC, which is linked in: $depends"
  copyright_texts+=("libFLAC" "Xiph.Org Foundation")
fi

# Contents: everything under /usr, nothing of the build's own helpers or tests.
dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sed 's|^\./||' >"$work/files.txt"
outside=$(grep -v '^usr/' "$work/files.txt" | grep -v '^$')
[ -z "$outside" ] && pass "every file under /usr" || fail "files outside /usr: $outside"
for file in usr/bin/Borstenharfe usr/bin/borstenharfe-render \
            usr/lib/lv2/Borstenharfe.lv2/manifest.ttl usr/lib/lv2/Borstenharfe.lv2/werksklaenge.ttl \
            usr/lib/lv2/Borstenharfe.lv2/libBorstenharfe.so \
            usr/lib/vst3/Borstenharfe.vst3/Contents/x86_64-linux/Borstenharfe.so \
            usr/share/applications/borstenharfe.desktop usr/share/icons/hicolor/scalable/apps/borstenharfe.svg \
            usr/share/man/man1/Borstenharfe.1.gz usr/share/man/man1/borstenharfe-render.1.gz \
            usr/share/doc/borstenharfe/copyright usr/share/doc/borstenharfe/changelog.gz; do
  grep -qx "$file" "$work/files.txt" || fail "the package lacks /$file"
done
states=$(grep -c '^usr/share/borstenharfe/werksklaenge/[a-z0-9-]*\.state$' "$work/files.txt")
presets=$(grep -c '^usr/share/vst3/presets/Velmora Soft/Borstenharfe/.*\.vstpreset$' "$work/files.txt")
[ "$states" = 12 ] && [ "$presets" = 12 ] && pass "12 factory sounds as state files and as VST3 presets" \
  || fail "$states state files and $presets VST3 presets, expected 12 each"
grep -Eq 'lv2turtle|vst3-presets$|snapshot|_tests|fuzz|bench' "$work/files.txt" && fail "build helpers in the package: $(grep -E 'lv2turtle|snapshot|_tests|fuzz|bench' "$work/files.txt")"

# The copyright file names the project's licence and each recording's author and licence.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/borstenharfe/copyright >"$work/copyright"
for text in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "License: GPL-3.0-or-later" \
            "Stefan de Konink" "License: GPL-2.0-or-later" "Wildfire Games" "License: CC-BY-SA-4.0" "License: OFL-1.1" \
            "${copyright_texts[@]}"; do
  grep -qF "$text" "$work/copyright" || fail "copyright lacks '$text'"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 && pass "lintian: no errors ($(grep -c '^W:' "$work/lintian.txt") warnings)" \
    || { cat "$work/lintian.txt"; fail "lintian reports errors"; }
else
  echo "note: lintian not found, not run"
fi

# The unpacked tree works on its own.
root="$work/root"
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/borstenharfe-render" --state "$root/usr/share/borstenharfe/werksklaenge/alter-eber.state" \
    --note 43:100:0:0.5 --tail 0.2 --format s16 "$work/eber.wav" >/dev/null 2>"$work/render.log" \
  || { cat "$work/render.log"; fail "the unpacked renderer failed"; }
peak=$(sox "$work/eber.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.01) }' && pass "the unpacked renderer plays \"Alter Eber\" (peak $peak)" \
  || fail "the unpacked renderer's sound peaks at '${peak}'"

LV2_PATH="$root/usr/lib/lv2" lv2info "$uri" >"$work/lv2info.txt" 2>&1 || fail "lv2info does not find the unpacked LV2"
# lv2info lists the presets by label, one per line below "Presets:".
awk '/^\tPresets:/ { on = 1; next } on && /^\t\t* *[^ \t]/ && !/^\t[A-Z][a-z]* [0-9]*:/ { sub(/^[ \t]+/, ""); if ($0 == "") exit; print; next } on { exit }' \
    "$work/lv2info.txt" | sort >"$work/lv2-presets.txt"
grep -v '^#' "$sound_list" | cut -f1 | grep -v '^$' | sort >"$work/sounds.txt"
cmp -s "$work/lv2-presets.txt" "$work/sounds.txt" && pass "lv2info finds the unpacked LV2 with the 12 factory sounds as presets" \
  || { diff "$work/sounds.txt" "$work/lv2-presets.txt"; fail "lv2info lists other presets than the factory sounds"; }

xvfb=()
command -v xvfb-run >/dev/null && xvfb=(xvfb-run -a)
BORSTENHARFE_VST3="$root/usr/lib/vst3/Borstenharfe.vst3" BORSTENHARFE_LV2="$root/usr/lib/lv2/Borstenharfe.lv2" \
BORSTENHARFE_VST3_PRESETS="$root/usr/share/vst3/presets/Velmora Soft/Borstenharfe" DISPLAY=:32767 \
  "${xvfb[@]}" "$host_tests" >"$work/host.log" 2>&1 \
  && pass "JUCE's hosting loads the unpacked VST3 and LV2 ($(grep -o '[0-9]* tests* from' "$work/host.log" | tail -1 | cut -d' ' -f1) cases)" \
  || { cat "$work/host.log"; fail "the host tests fail on the unpacked tree"; }

((failures == 0)) && echo "package_test: all passed" || echo "package_test: $failures failed"
((failures == 0))
