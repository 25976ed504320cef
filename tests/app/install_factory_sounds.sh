#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the factory sounds there: every state file,
# byte for byte, under share/borstenharfe/werksklaenge/, each one accepted by the renderer's --state.
#   install_factory_sounds.sh <build folder> <resources/werksklaenge> <borstenharfe-render>
set -euo pipefail

build=${1:?build folder}
sounds=${2:?factory sound folder}
renderer=${3:?renderer}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed="$prefix/share/borstenharfe/werksklaenge"

expected=$(cd "$sounds" && ls *.state)
[ "$(cd "$installed" && ls)" = "$expected" ] || { echo "FAIL: installed files differ from $sounds"; ls "$installed"; exit 1; }
for name in $expected; do
    cmp -s "$sounds/$name" "$installed/$name" || { echo "FAIL: $name differs from its source"; exit 1; }
    LC_ALL=C grep -qx "[a-z0-9-]*\.state" <<<"$name" || { echo "FAIL: $name is not a plain ASCII name"; exit 1; }
    "$renderer" --state "$installed/$name" --note 60:100:0:0.2 --tail 0.1 "$prefix/$name.wav" >/dev/null \
        || { echo "FAIL: the renderer refused $name"; exit 1; }
done
echo "ok: $(echo "$expected" | wc -l) factory sounds installed and loadable"
