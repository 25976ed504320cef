# A private X display and JACK server (dummy driver, silent) for the standalone program, and the
# program started on them; sourced by the end-to-end test and by scripts/bench.
# Every process started here goes into the array pids, newest last: stop_private_processes ends
# them newest first, the program before the servers it talks to.

pids=()

# Polls a command every 0.1 s for at most $1 seconds.
wait_for() {
    local seconds=$1; shift
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Starts Xvfb and jackd with their logs in the folder $1, on a screen of $2 (WxHxDepth); exports
# DISPLAY and JACK_DEFAULT_SERVER. On failure sets failure to what did not start and returns 1.
start_private_servers() {
    local work=$1 screen=${2:-1280x1024x24}
    export JACK_DEFAULT_SERVER="borstenharfe-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    # Xvfb picks a free display number itself and reports it through -displayfd.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$work/display" || { failure="Xvfb did not start"; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"

    jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
    pids+=($!)
    wait_for 10 jack_lsp system:playback_1 || { failure="jackd (dummy) did not start"; return 1; }
}

# The program's windows on the display, one id a line.
standalone_windows() { xdotool search --onlyvisible --name '^Borstenharfe$' 2>/dev/null || true; }

# Starts the program $1 with its output in the file $2 and waits for a new window of it and its
# JACK ports; sets app_pid, window, window_width and window_height. On failure sets failure to
# what is missing and returns 1. Another copy may already run.
start_standalone() {
    local program=$1 log=$2 windows_before ports_before
    windows_before=$(standalone_windows)
    ports_before=$(jack_lsp 2>/dev/null | grep -c '^Borstenharfe.*:out_1$' || true)
    "$program" >"$log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    new_window() { standalone_windows | grep -vxF -e "${windows_before:-none}" | head -n1 | grep .; }
    new_ports() { (($(jack_lsp 2>/dev/null | grep -c '^Borstenharfe.*:out_1$') > ports_before)); }
    wait_for 20 new_window || { failure="no window titled Borstenharfe"; return 1; }
    window=$(new_window)
    wait_for 10 new_ports || { failure="the program did not open the JACK server"; return 1; }
    # The window takes the editor's size only after it has been mapped.
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_width=$WIDTH
    window_height=$HEIGHT
}

stop_private_processes() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
