#!/usr/bin/env bash
# End-to-end run of the standalone program on a private X display and a private JACK server:
# start, window, notes from the computer keyboard into JACK, again after a click on a button,
# screenshot, close button, settings file, a second start that restores a changed parameter, and a
# third that picks a factory sound from the Options menu.
#   standalone_e2e.sh <path to the Borstenharfe program> <folder for screenshot and logs>
# Exit 77 (skipped) when Xvfb, jackd or xdotool are missing. Every wait is bounded; CTest runs it
# under timeout, whose SIGTERM still cleans up.
set -euo pipefail

app=${1:?program}
out=${2:?output folder}
name=standalone-e2e
# shellcheck source=standalone_session.sh
source "$(dirname "$0")/standalone_session.sh"

# The title bar's close button is the rightmost of JUCE's own title-bar buttons (26 px high).
# On a busy machine a click can get lost (it failed once in a clean-clone run and never in dozens of
# runs after it); like a user, the test clicks once more before it gives up.
close_like_a_user() {
    xdotool mousemove --window "$window" $((window_width - 14)) 13 click 1
    if ! wait_for 10 bash -c "! kill -0 $app_pid"; then
        say "the program still runs 10 s after a click on the close button; clicking again"
        xdotool mousemove --window "$window" $((window_width - 14)) 13 click 1
        wait_for 20 bash -c "! kill -0 $app_pid" || fail "the close button did not end the program"
    fi
    wait "$app_pid" || fail "the program ended with status $?"
    say "closed through the close button"
    cp "$settings" "$out/standalone-e2e.settings" 2>/dev/null || true
}

# --- first start: play, record, look, close -------------------------------------------------------
start_app first

# Records both outputs for $2 seconds into $1 while the computer keys a, d, g (notes 60, 64, 67 with
# the on-screen keyboard's base octave 5) are held, or with no keys when $3 is "quiet".
record() {
    local file=$1 seconds=$2 keys=${3:-keys} pid
    jack_rec -f "$file" -d "$seconds" -b 16 Borstenharfe:out_1 Borstenharfe:out_2 >>"$work/jack_rec.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    if [ "$keys" = keys ]; then
        sleep 0.5
        xdotool keydown a keydown d keydown g
        sleep 1.5
        xdotool keyup a keyup d keyup g
    fi
    wait_for $((seconds + 10)) bash -c "! kill -0 $pid" || fail "jack_rec did not finish"
    "${helper[@]}" peak "$file" || fail "no recording in $file"
}
sounds() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 0.001 else 1)" "$1"; }

# The window takes the X input focus as a window manager would give it; the editor hands it on to
# the on-screen keyboard, so typing plays at once.
timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
sleep 0.5
peak=$(record "$work/played.wav" 4)
say "peak of the output while keys are held: $peak"

xwd_ok=0
if command -v import >/dev/null; then
    timeout 20 import -window "$window" "$out/standalone-e2e.png" && xwd_ok=1
fi
[ "$xwd_ok" = 1 ] && say "screenshot: $out/standalone-e2e.png" || say "no screenshot (imagemagick's import missing)"

sounds "$peak" || fail "keys a, d, g gave a silent output"
say "keys sounded through JACK"

# A click on a button must leave the computer keys on the on-screen keyboard. "Echte Schweine" is
# centred at (866, 24) in the editor.
click_in_editor 866 24
sleep 0.5
peak=$(record "$work/after-click.wav" 4)
say "peak while keys are held after a click on \"Echte Schweine\": $peak"
sounds "$peak" || fail "keys a, d, g were silent after a click on a button"

close_like_a_user
[ -f "$settings" ] || fail "no settings file at $settings"
"${helper[@]}" check "$settings" | tee -a "$log" || fail "settings file without a valid filterState"
"${helper[@]}" check "$settings" | grep -q ' source=1\.0\b' || fail "the click missed \"Echte Schweine\""
# JUCE keeps "audioSetup" empty until a device setup has been chosen explicitly.
grep -q 'name="audioSetup"' "$settings" || fail "no audioSetup in the settings file"
grep -q 'name="windowX"' "$settings" && grep -q 'name="windowY"' "$settings" || fail "no window position stored"

# --- second start: a changed state comes back ------------------------------------------------------
"${helper[@]}" set "$settings" gain -6 || fail "could not edit the settings file"
"${helper[@]}" jack "$settings" || fail "could not edit the settings file"
start_app second
close_like_a_user
"${helper[@]}" check "$settings" | tee -a "$log" | grep -q ' gain=-6\b' || fail "gain -6 did not survive a start and quit"
[ "$("${helper[@]}" device "$settings")" = "JACK" ] || fail "the chosen JACK device setup was not kept"

# --- third start: a factory sound from Options > Werksklänge ---------------------------------------
# Positions in the window of JUCE's own Options button and popup menus: the button at the left of the
# title bar, the submenu's row below the wrapper's items, its second item ("Alter Eber") to the right.
# A menu opens only after a moment, longer on a busy machine: when the choice did not arrive, the
# program starts again and each menu gets longer to open.
pick_alter_eber() { # seconds for each menu to open
    start_app third
    xdotool mousemove --window "$window" 38 13 click 1
    sleep "$1"
    xdotool mousemove --window "$window" 95 140
    sleep "$1"
    xdotool mousemove --window "$window" 298 164
    sleep 0.5
    [ "$xwd_ok" = 1 ] && timeout 20 import -window root "$out/standalone-e2e-werksklaenge.png"
    xdotool click 1
    sleep 1
    # A menu left open would take the click on the close button for itself.
    xdotool key Escape
    sleep 0.2
    close_like_a_user
    "${helper[@]}" check "$settings" | tee -a "$log" | grep -q ' age=1.0 .*call=1.0 gain=0.0 release=0.349'
}
picked=0
for seconds in 1 2 4; do
    pick_alter_eber "$seconds" && { picked=1; break; }
    say "Alter Eber did not arrive with ${seconds} s for each menu to open"
done
[ "$picked" = 1 ] || fail "choosing Werksklaenge > Alter Eber did not load it"
say "Options > Werksklaenge > Alter Eber loaded the sound"

say "PASS"
