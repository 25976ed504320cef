#!/usr/bin/env bash
# The standalone program's share of one core as a user meets it: its window on a private X display,
# sound through a silent JACK server, the editor idle and then with five computer keys held, at
# 100 % and at 200 % zoom. The keys a d g k l play notes 60 64 67 72 74: the computer keys reach the
# fourth and fifth pig only. Prints every share and the ratios within this run.
#   standalone_cpu.sh PROGRAM... [-- SECONDS]
# With several programs (say, two builds of the instrument) they take each phase in turns.
# Exit 77 when Xvfb, jackd or xdotool are missing.
set -euo pipefail

programs=()
while (($#)) && [[ $1 != -- ]]; do programs+=("$1"); shift; done
seconds=10
(($#)) && { shift; seconds=${1:-10}; }
((${#programs[@]})) || { echo "usage: standalone_cpu.sh PROGRAM... [-- SECONDS]" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
for tool in Xvfb jackd jack_lsp xdotool python3; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup installs it)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/borstenharfe-cpu.XXXXXX")
# shellcheck source=../../tests/app/e2e/private_servers.sh
source "$root/tests/app/e2e/private_servers.sh"
cleanup() {
    local status=$?
    set +e
    stop_private_processes
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "standalone_cpu: $*" >&2; cat "$work"/*.log >&2 2>/dev/null; exit 1; }

# Room for the window at 200 %.
start_private_servers "$work" 2400x1600x24 || fail "$failure"
export HOME="$work/home"
mkdir -p "$HOME"

keys=(a d g k l)

# CPU seconds (user and system, all threads) the process has used so far.
cpu_seconds() {
    python3 -c '
import os, sys
fields = open(f"/proc/{sys.argv[1]}/stat").read().rsplit(")", 1)[1].split()
print((int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"))' "$1"
}

# Share of one core over $seconds of wall time, in per cent.
share() {
    local pid=$1 before after start end
    before=$(cpu_seconds "$pid"); start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_seconds "$pid"); end=$(date +%s.%N)
    python3 -c 'import sys; b, a, s, e = map(float, sys.argv[1:]); print(f"{100 * (a - b) / (e - s):.2f}")' \
        "$before" "$after" "$start" "$end"
}

# The editor sits at the bottom of the window between equal side borders; a window 980 wider and
# 680 taller makes it 1960 x 1360. At the screen's top left it stays on the screen whole.
zoom_to() { # percent
    local width=$((window_width + 980 * ($1 - 100) / 100)) height=$((window_height + 680 * ($1 - 100) / 100))
    xdotool windowmove --sync "$window" 0 0 2>/dev/null || xdotool windowmove "$window" 0 0
    xdotool windowsize --sync "$window" "$width" "$height" 2>/dev/null || xdotool windowsize "$window" "$width" "$height"
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [[ $WIDTH == "$width" && $HEIGHT == "$height" ]] || fail "window ${WIDTH}x$HEIGHT, wanted ${width}x$height"
}

declare -A windows pids_of sizes results
for p in "${!programs[@]}"; do
    start_standalone "${programs[p]}" "$work/app-$p.log" || fail "$failure (${programs[p]})"
    windows[$p]=$window pids_of[$p]=$app_pid sizes[$p]="$window_width $window_height"
done

for zoom in 100 200; do
    for p in "${!programs[@]}"; do
        window=${windows[$p]}
        read -r window_width window_height <<<"${sizes[$p]}"
        zoom_to "$zoom"
    done
    for phase in idle awake; do
        for p in "${!programs[@]}"; do
            window=${windows[$p]}
            timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
            # The pointer away from the window: no knob lit up under it, no tooltip.
            xdotool mousemove 2399 1599
            sleep 0.5
            if [[ $phase == awake ]]; then
                for k in "${keys[@]}"; do xdotool keydown "$k"; done
                # The pigs wake over a few ticks.
                sleep 1
            fi
            results[$p,$zoom,$phase]=$(share "${pids_of[$p]}")
            if [[ $phase == awake ]]; then
                for k in "${keys[@]}"; do xdotool keyup "$k"; done
                # The pigs calm down and the stall stops repainting.
                sleep 1
            fi
        done
    done
done

for p in "${!programs[@]}"; do
    python3 - "${programs[p]}" "$seconds" "${results[$p,100,idle]}" "${results[$p,100,awake]}" \
        "${results[$p,200,idle]}" "${results[$p,200,awake]}" <<'PY'
import sys
program, seconds = sys.argv[1], sys.argv[2]
i1, a1, i2, a2 = map(float, sys.argv[3:])
ratio = lambda a, b: a / b if b > 0 else float("inf")
print(f"   {program} ({seconds} s each)")
print(f"   100 % (980 x 680):    idle {i1:5.2f} % of a core   five keys held {a1:5.2f} %   {ratio(a1, i1):4.1f}x idle")
print(f"   200 % (1960 x 1360):  idle {i2:5.2f} % of a core   five keys held {a2:5.2f} %   {ratio(a2, i2):4.1f}x idle")
PY
done
if ((${#programs[@]} == 2)); then
    python3 - "${results[1,100,awake]}" "${results[0,100,awake]}" "${results[1,200,awake]}" "${results[0,200,awake]}" <<'PY'
import sys
n1, o1, n2, o2 = map(float, sys.argv[1:])
print(f"   keys held, second program against the first: {n1 / o1:.2f} at 100 %, {n2 / o2:.2f} at 200 %")
PY
fi
