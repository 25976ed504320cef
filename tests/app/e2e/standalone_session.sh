# What every end-to-end run of the standalone program starts with: the tools checked, a work folder,
# a private X display and JACK server, a fresh home folder, and the helpers to start the program,
# click into its editor and report. Sourced with these set:
#   app   the Borstenharfe program        out   the folder for logs and screenshots
#   name  the run's name (its log is $out/$name.log)
# Exit 77 (skipped) when Xvfb, jackd or xdotool are missing. CTest runs the scripts under timeout,
# whose SIGTERM still cleans up.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
helper=("python3" "$here/settings_state.py")
mkdir -p "$out"
log="$out/$name.log"
: >"$log"

for tool in Xvfb jackd jack_lsp jack_rec xdotool python3; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
[ -x "$app" ] || { echo "FAIL: $app is not built"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/borstenharfe-e2e.XXXXXX")
# shellcheck source=private_servers.sh
source "$here/private_servers.sh"
app_pid=

say() { echo "e2e: $*" | tee -a "$log"; }
fail() { say "FAIL: $*"; exit 1; }

cleanup() {
    local status=$?
    set +e
    stop_private_processes
    cat "$work"/*.log >>"$log" 2>/dev/null
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_servers "$work" 1280x1024x24 || fail "$failure"
say "X display $DISPLAY, JACK server $JACK_DEFAULT_SERVER"

export HOME="$work/home"
mkdir -p "$HOME"
settings="$HOME/.config/Borstenharfe.settings"

# Starts the program; $1 names the start in the log, and its output goes to $work/app-$1.log.
start_app() {
    start_standalone "$app" "$work/app-$1.log" || fail "$failure ($1 start)"
    say "$1 start: window $window ${window_width}x${window_height}"
}

# Clicks at ($1, $2) in the editor, which (980 x 680 at its first size) sits at the bottom of the
# window between equal side borders.
click_in_editor() {
    local border=$(((window_width - 980) / 2))
    local top=$((window_height - 680 - border))
    xdotool mousemove --window "$window" $((border + $1)) $((top + $2)) click 1
}
