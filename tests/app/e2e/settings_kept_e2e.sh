#!/usr/bin/env bash
# End-to-end run of the standalone program on a private X display and JACK server: however it ends,
# nothing set is lost. A change made a few seconds before SIGTERM, SIGHUP, SIGKILL or Ctrl+C is
# there at the next start; an idle program writes nothing; a knob turned for ten seconds writes the
# settings once or twice; a settings file of garbage is kept aside and the program plays on.
#   settings_kept_e2e.sh <path to the Borstenharfe program> <folder for logs>
set -euo pipefail

app=${1:?program}
out=${2:?output folder}
name=settings-kept-e2e
# shellcheck source=standalone_session.sh
source "$(dirname "$0")/standalone_session.sh"

# The editor's buttons ("Nach Alter", "Grunzen", "Oink", "Quieken"; "Synthese", "Echte Schweine")
# and the first knob ("Stachel").
click_call() { click_in_editor $((626 + 96 * $1)) 56; }
click_source() { click_in_editor $((674 + 192 * $1)) 24; }

params() { "${helper[@]}" check "$settings" | sed -n 's/^params: //p'; }
param() { params | tr ' ' '\n' | sed -n "s/^$1=//p"; }
expect_param() { # id value when
    local value
    value=$(param "$1") || true
    [ "$value" = "$2" ] || fail "$3: $1 is '${value}' in the settings file, not $2 ($(params 2>&1))"
}

# The settings file as it stands: inode and modification time change with every write, as each
# write renames a new file over the old one.
file_stamp() { stat -c '%i %y %s' "$settings" 2>/dev/null || echo none; }
temporaries() { find "$HOME/.config" -maxdepth 1 -name '*temp*' 2>/dev/null | wc -l; }

expect_idle_writes_nothing() { # seconds, when
    local before
    before=$(file_stamp)
    sleep "$1"
    [ "$(file_stamp)" = "$before" ] || fail "$2: the settings file was written while nothing changed"
    [ "$(temporaries)" = 0 ] || fail "$2: temporary files left in $HOME/.config"
    say "$2: nothing written in $1 s of idling"
}

# Ends the program with signal $1. TERM, HUP and INT must end it by itself, with status 0.
end_with() {
    kill -"$1" "$app_pid"
    wait_for 30 bash -c "! kill -0 $app_pid" || fail "SIG$1 did not end the program within 30 s"
    local status=0
    wait "$app_pid" || status=$?
    if [ "$1" != KILL ] && [ "$status" != 0 ]; then
        fail "after SIG$1 the program ended with status $status"
    fi
    say "SIG$1 ended the program (status $status)"
}

# Counts the writes of the settings file while the command runs, and for $1 seconds after it.
count_writes() { # after-seconds command...
    local after=$1 stamps="$work/stamps" watcher
    shift
    : >"$stamps"
    (while :; do file_stamp >>"$stamps"; sleep 0.05; done) &
    watcher=$!
    "$@"
    sleep "$after"
    kill "$watcher"
    wait "$watcher" 2>/dev/null || true
    writes=$(uniq "$stamps" | grep -vc '^none$' || true)
    writes=$((writes - 1)) # the first stamp is the file as it was
}

# Drags the knob "Stachel" up and down for $1 seconds, a small step every 50 ms, as a hand does.
turn_knob() {
    local until=$(($(date +%s) + $1)) step=-2 moves=0
    local border=$(((window_width - 980) / 2))
    local top=$((window_height - 680 - border))
    xdotool mousemove --window "$window" $((border + 68)) $((top + 405)) mousedown 1
    while [ "$(date +%s)" -lt "$until" ]; do
        xdotool mousemove_relative -- 0 "$step"
        moves=$((moves + 1))
        ((moves % 40 == 0)) && step=$((-step))
        sleep 0.05
    done
    xdotool mouseup 1
}

# --- 1: a fresh start idles, then a change is written while the program runs; SIGTERM -------------
start_app "first (SIGTERM)"
expect_idle_writes_nothing 4 "a fresh start"
[ ! -e "$settings" ] || fail "an idle fresh start wrote $settings"
click_call 2
sleep 3
[ -f "$settings" ] || fail "no settings file 3 s after choosing Oink"
expect_param call 2.0 "3 s after choosing Oink, the program still running"
expect_idle_writes_nothing 5 "after the change was written"
end_with TERM
expect_param call 2.0 "after SIGTERM"

# --- 2: the next start has it; another change, then SIGHUP ---------------------------------------
start_app "second (SIGHUP)"
click_source 1
sleep 3
end_with HUP
expect_param call 2.0 "after SIGHUP (chosen before SIGTERM, so the start had it)"
expect_param source 1.0 "after SIGHUP"

# --- 3: a knob turned for ten seconds, a change, then SIGKILL a few seconds later ----------------
start_app "third (SIGKILL)"
spike_before=$(param spike)
count_writes 3 turn_knob 10
say "a ten-second turn of the knob Stachel wrote the settings file $writes times"
((writes >= 1 && writes <= 3)) || fail "a ten-second knob turn wrote the settings $writes times"
[ "$(param spike)" != "$spike_before" ] || fail "the knob turn did not reach the settings file"
click_call 3
sleep 3
end_with KILL
expect_param call 3.0 "after SIGKILL 3 s after choosing Quieken"
expect_param source 1.0 "after SIGKILL (chosen before SIGHUP)"

# --- 4: after the kill, the next start has everything; Ctrl+C ------------------------------------
start_app "fourth (SIGINT)"
click_source 0
sleep 0.5
end_with INT
expect_param call 3.0 "after Ctrl+C (chosen before SIGKILL)"
expect_param source 0.0 "after Ctrl+C"
say "changes survived SIGTERM, SIGHUP, SIGKILL and Ctrl+C"

# --- 5: a settings file of garbage is kept aside, twice, and the program plays on -----------------
head -c 3000 /dev/urandom >"$work/garbage-1"
cp "$work/garbage-1" "$settings"
start_app "fifth (garbage)"
kept="$settings.unreadable"
cmp -s "$kept" "$work/garbage-1" || fail "the unreadable settings were not kept as $kept"
grep -q 'Borstenharfe.settings.unreadable' "$work/app-fifth (garbage).log" \
    || fail "the program did not say on stderr that the settings were unreadable"
wait_for 5 xdotool search --onlyvisible --name '^Einstellungen nicht lesbar$' \
    || fail "no message box about the unreadable settings"
say "garbage kept as $kept, and said so: $(head -n1 "$work/app-fifth (garbage).log")"
# Ended with the message box still open, as at a logout.
end_with TERM
"${helper[@]}" check "$settings" >/dev/null || fail "the settings written after the garbage are not readable"

printf 'not even XML' >"$settings"
start_app "sixth (garbage again)"
end_with TERM
cmp -s "$kept" "$work/garbage-1" || fail "the second unreadable file replaced the first one kept"
[ "$(cat "$settings.unreadable-2")" = "not even XML" ] || fail "the second unreadable file was not kept as $settings.unreadable-2"
say "a second unreadable file went to $settings.unreadable-2, the first stayed"

say "PASS"
