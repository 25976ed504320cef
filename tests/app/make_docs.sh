#!/usr/bin/env bash
# scripts/make-docs from an existing build into a temporary folder, with a copy of the README:
# every file it lists is there and is the only thing there, within the sizes and lengths a project page
# carries; the README's links lead to those files and nothing outside the sound table changed; the
# screenshot has the editor's size; and when the renderer knows factory sounds, each has its phrase.
#   make_docs.sh <source folder> <build folder>
# Exit 77 (skipped) when SoX, oggenc or ImageMagick are missing.
set -euo pipefail

source_dir=${1:?source folder}
build_dir=${2:?build folder}

for tool in sox soxi oggenc convert identify; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup installs it)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/borstenharfe-make-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp "$source_dir/README.md" "$work/README.md"
"$source_dir/scripts/make-docs" --no-build --build-dir "$build_dir" --out "$work/docs" --readme "$work/README.md" \
    | tee "$work/log"

# The listing: two spaces, the file name, a tab, its size.
sed -n 's/^  \([^\t]*\)\t.*/\1/p' "$work/log" | sort >"$work/listed"
(cd "$work/docs" && ls -1) | sort >"$work/present"
[ -s "$work/listed" ] || fail "make-docs listed no files"
diff "$work/listed" "$work/present" >/dev/null || fail "listed and written files differ: $(diff "$work/listed" "$work/present" | tr '\n' ' ')"

for name in borstenharfe.png calls-spectrogram.png grunt-synthetic.ogg grunt-recorded.ogg oink-synthetic.ogg \
    oink-recorded.ogg squeal-synthetic.ogg squeal-recorded.ogg chord-synthetic.ogg chord-recorded.ogg; do
    grep -qx "$name" "$work/listed" || fail "$name is not among the files"
done

while IFS= read -r name; do
    file="$work/docs/$name"
    [ -s "$file" ] || { fail "$name is missing or empty"; continue; }
    bytes=$(stat -c %s "$file")
    case "$name" in
        *.ogg)
            ((bytes < 150 * 1024)) || fail "$name has $bytes bytes"
            seconds=$(soxi -D "$file")
            awk -v s="$seconds" 'BEGIN { exit !(s > 0.5 && s < 10) }' || fail "$name lasts $seconds s"
            ;;
        *.png)
            ((bytes < 300 * 1024)) || fail "$name has $bytes bytes"
            ;;
        *) fail "$name is neither a sound nor a picture" ;;
    esac
    grep -qF "](docs/$name)" "$work/README.md" || fail "the README does not link $name"
done <"$work/listed"

[ "$(identify -format '%wx%h' "$work/docs/borstenharfe.png")" = 980x680 ] || fail "the screenshot is not 980 x 680"

grep -o '](docs/[^)]*)' "$work/README.md" | sed 's/^](docs\/\(.*\))$/\1/' | while IFS= read -r name; do
    [ -f "$work/docs/$name" ] || echo "$name"
done >"$work/dangling"
[ -s "$work/dangling" ] && fail "the README links files that were not made: $(tr '\n' ' ' <"$work/dangling")"

# Only the sound table may change; the rest of the README stays as it was.
outside_table() { sed '/^<!-- sound examples/,/^<!-- end of sound examples/d' "$1"; }
diff <(outside_table "$source_dir/README.md") <(outside_table "$work/README.md") >/dev/null ||
    fail "make-docs changed the README outside the sound table"

render="$build_dir/tools/render/borstenharfe-render"
if "$render" --list-presets >"$work/presets" 2>/dev/null; then
    expected=$(grep -c . "$work/presets" || true)
    made=$(grep -c '^werksklang-.*\.ogg$' "$work/listed" || true)
    [ "$expected" = "$made" ] || fail "$expected factory sounds but $made phrases"
fi

((failures == 0)) || exit 1
echo "make-docs wrote $(wc -l <"$work/listed") files, all linked from the README"
