#!/usr/bin/env bash
# From a fresh home: start, unmute the input in the settings dialog, hear the
# first-start rig, open the preset browser from the program name, load a
# factory preset and hear it, toggle the tuner and undo and redo that with the
# keys, quit, restart: the same rig and the same sound; a second restart
# renders the test signal bit for bit as the first one did.
# Usage: presets_restart.sh <application binary> <quillon_e2e_audio>
set -u
app="$1"
audio="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_lib.sh" presets_restart "$@"

# Header (design coordinates): the tuner icon (684, 17, 16, 18); the tuner
# panel it shows (579, 48, 226, 113).
tuner_icon=(692 26)
tuner_panel=(579 48 226 113)

start_app first || finish
unmute_input
render first_start
check heard first_start plain

load_arena_drive
sleep 1
render arena_drive
check heard arena_drive drive
check different first_start arena_drive

log "tuner on, undo (Ctrl+Z), redo (Ctrl+Shift+Z)"
click "${tuner_icon[@]}"
expect changed arena_drive_loaded tuner_on "${tuner_panel[@]}" "the tuner icon did not show the tuner"
key ctrl+z
expect unchanged arena_drive_loaded tuner_undone "${tuner_panel[@]}" "Ctrl+Z did not take the tuner away"
key ctrl+shift+z
expect unchanged tuner_on tuner_redone "${tuner_panel[@]}" "Ctrl+Shift+Z did not bring the tuner back"

quit_app
[ "$(state Tuner_On)" = "1.0" ] || fail "the state saved at quit has the tuner at $(state Tuner_On), not on"
saved_program_is "Factory/Arena Drive.xml" "the factory's \"Arena Drive\""
saved_values first

restart_twice arena_drive \
  expect unchanged tuner_redone restarted "${tuner_panel[@]}" "the restarted window does not show the tuner as it was left"
finish
