#!/usr/bin/env bash
# BORSTENHARFE_SIMD in the renderer, as support sets it: a value it cannot keep is refused in one
# line on stderr and the sound is the unforced one; "exact" plays the exact voices; each target the
# processor has renders without a word.
#   simd_switch.sh <borstenharfe-render>
set -euo pipefail

renderer=${1:?renderer}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() { # name, then BORSTENHARFE_SIMD's value ("-" for unset), then renderer arguments
    local name=$1 value=$2
    shift 2
    local notes=(--note 48:100:0:0.3 --note 55:90:0.05:0.3 --note 64:80:0.1:0.3 --tail 0.2 --set source=1)
    if [[ $value == - ]]; then
        "$renderer" "${notes[@]}" "$@" "$work/$name.wav" >/dev/null 2>"$work/$name.err"
    else
        BORSTENHARFE_SIMD=$value "$renderer" "${notes[@]}" "$@" "$work/$name.wav" >/dev/null 2>"$work/$name.err"
    fi
}
fail() { echo "FAIL: $*"; exit 1; }

render unforced -
[[ ! -s $work/unforced.err ]] || fail "unforced, the renderer wrote to stderr: $(cat "$work/unforced.err")"

for value in avx-512 fast "avx2 "; do
    render refused "$value"
    [[ $(wc -l <"$work/refused.err") == 1 ]] || fail "'$value' was not refused in one line: $(cat "$work/refused.err")"
    grep -qF "BORSTENHARFE_SIMD=$value" "$work/refused.err" || fail "the refusal does not name '$value'"
    cmp -s "$work/unforced.wav" "$work/refused.wav" || fail "refusing '$value' changed the sound"
done

render exact exact
render exact-voices exact --engine exact
cmp -s "$work/exact.wav" "$work/exact-voices.wav" || fail "'exact' does not play the exact voices"
! cmp -s "$work/unforced.wav" "$work/exact.wav" || fail "'exact' sounds as the fast engine does"

flags=$(grep -m1 '^flags' /proc/cpuinfo || true)
for target in avx512:avx512f avx2:avx2 sse4:sse4_1 ssse3:ssse3; do
    value=${target%%:*}
    [[ " $flags " == *" ${target#*:} "* ]] || continue
    render "$value" "$value"
    [[ ! -s $work/$value.err ]] || fail "'$value' on a processor with it: $(cat "$work/$value.err")"
done
if [[ -f $work/avx2.wav && -f $work/sse4.wav ]]; then
    ! cmp -s "$work/unforced.wav" "$work/sse4.wav" || fail "'sse4' sounds as unforced on a processor with AVX2"
fi
echo "ok: refused values, the exact voices and every target this processor has"
