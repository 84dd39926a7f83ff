#!/usr/bin/env bash
# From a fresh home: start, unmute the input, load a factory preset and hear
# it; switch amplifier and cabinet on the amplifier page; add three pedals
# from the pedal browser and move the last one to the second place; hear the
# edited rig; undo every edit with Ctrl+Z (the factory rig is heard again),
# redo them with Ctrl+Shift+Z (the edited rig again); save the preset under a
# new name; quit, restart: the same rig and the same sound, and a second
# restart renders the test signal bit for bit as the first one did.
# A step whose interface is not in the source tree yet is skipped and named;
# the scenario then reports itself skipped (exit 77) after running the rest.
# Usage: rig_edits.sh <application binary> <quillon_e2e_audio>
set -u
app="$1"
audio="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_lib.sh" rig_edits "$@"

has_amp=false; has_ui amp/AmpPageView.h && has_amp=true
has_cabinet=false; has_ui cabinet/CabinetControlPanel.h && has_cabinet=true
has_pedals=false; has_ui pedals/PedalBoard.h && has_ui pedals/panels && has_ui pedals/browser && has_pedals=true
has_reorder=false; $has_pedals && has_ui pedals/reorder && has_reorder=true
has_save=false; has_ui header/ProgramOperatorEditor.h && has_save=true
if ! $has_amp && ! $has_cabinet && ! $has_pedals && ! $has_save; then
  echo "SKIPPED: the amplifier page, cabinet panel, pedal board and header are not built yet"
  exit 77
fi

# Header: page buttons, pedal board (130, 12, 20, 29) and amplifier and
# cabinet (167, 12, 26, 29); the strip (249, 11, 297, 32) with its save icon at
# (262, 7, 16, 16) and the program name at (16, 9, 177, 14).
pedal_page=(140 26)
amp_page=(180 26)
save_icon=(519 26)
name_label=(265 20 177 14)
# The undo (597, 19, 16, 18) and redo (621, 19, 16, 18) icons, drawn at half
# opacity while there is nothing to undo or redo.
undo_redo_icons=(597 19 40 18)
# Amplifier page: the amplifier panel (44, 398, 640, 188) shows its header
# icons, browse, previous and next at (163, 24) to (243, 48), only while the
# pointer is inside (16, 16) to (623, 171) of it; its next icon at (219, 24,
# 24, 24) steps the amplifier type (WN380 -> Ravelin).
amp_panel_inside=(344 500)
amp_icons=(207 422 80 24)
amp_next=(275 434)
# The model's logo at (56, 24) of the panel and the plate around it.
amp_logo=(100 422 130 24)
# The cabinet panel (656, 398, 324, 188) shows its header icons only inside
# (16, 16, 292, 156) of it (the browse icon follows the name; previous and next
# lie at (237, 49) to (277, 65)); its next icon at (261, 49, 16, 16) steps the
# cabinet type.
cabinet_panel_inside=(818 520)
cabinet_icons=(893 447 40 16)
cabinet_next=(925 455)
# The cabinet's name at (100, 45) of the panel, at most 110 wide.
cabinet_name=(756 443 110 12)
# Pedal board: plates of the standard size class 154 wide, the first at x 68,
# 78 apart, panels 323 x 498 at (plate x - 83, 62). The empty slot after k
# pedals is a standard slot; its button (82, 56, 154, 294) in the slot's panel
# has its centre at (68 + 232 k + 76, 265).
empty_slot_x() { echo $((68 + 232 * $1 + 76)); }
empty_slot_y=265
# Pedal browser: model buttons, Subtavo (model 6) at (325, 328, 43, 78),
# Dualvane (3) at (258, 328, 43, 78), Grindel (4) at (526, 328, 43, 78); a
# click picks the model (adds the pedal at the end); the close button at
# (width - 124, 302, 12, 16).
subtavo=(346 367)
dualvane=(279 367)
grindel=(547 367)
pedal_browser_close=(906 310)
# Opening or closing the pedal browser scrolls the board to its end: with k
# pedals the board is L = 290 + 232 k wide (the empty slot's share ends 68
# after its plate) and shifted left by L - 1024 when wider than the page.
board_shift() { local l=$((290 + 232 * $1)); echo $((l > 1024 ? l - 1024 : 0)); }
# Reordering: a panel is grabbed on its own surface, outside its children
# (knobs from y 74, the footswitch from y 296): (100, 260) of the panel. With
# four pedals the board is shifted by 194: the fourth pedal's panel lies at x
# 681 - 194 = 487 (slot centre 648), the second slot's centre is 378 - 194 =
# 184, so the pointer moves 464 to the left. The second pedal's plate is then
# at (106, 118, 154, 297).
grab_fourth=(587 322)
drop_second=(123 322)
second_plate=(106 118 154 297)
# The board's plates, looked at to see the chain; the pointer rests in the
# header's empty middle meanwhile, so no hover frame shows.
board=(0 118 1024 297)
rest=(512 70)

edits=0
start_app first || finish
unmute_input
load_arena_drive
sleep 1
render factory
check heard factory drive

# next_on_panel <name> <inside x y> <icons x y w h> <next x y> <plate x y w h>
# <message>: on the amplifier page, brings the pointer onto a panel, waits for
# its header icons to show (as a user sees them before clicking; a loaded
# machine may take a moment) and clicks its next icon; the plate must change.
next_on_panel() {
  local name="$1" inside=("$2" "$3") icons=("$4" "$5" "$6" "$7") next=("$8" "$9")
  local plate=("${10}" "${11}" "${12}" "${13}") message="${14}"
  click "${amp_page[@]}"
  hover "${rest[@]}"
  shot "away_$name"
  hover "${inside[@]}"
  expect changed "away_$name" "before_$name" "${icons[@]}" "the $name panel showed no icons under the pointer" \
    || return 1
  click "${next[@]}"
  expect changed "before_$name" "after_$name" "${plate[@]}" "$message"
  edits=$((edits + 1))
}

if $has_amp; then
  log "amplifier page: next amplifier (WN380 -> Ravelin)"
  next_on_panel amp "${amp_panel_inside[@]}" "${amp_icons[@]}" "${amp_next[@]}" "${amp_logo[@]}" \
    "the amplifier panel shows the same amplifier"
else
  skip_step "switch the amplifier" "the amplifier page (branch amp-page: src/ui/amp/)"
fi

if $has_cabinet; then
  log "amplifier page: next cabinet"
  next_on_panel cabinet "${cabinet_panel_inside[@]}" "${cabinet_icons[@]}" "${cabinet_next[@]}" "${cabinet_name[@]}" \
    "the cabinet panel shows the same cabinet"
else
  skip_step "switch the cabinet" "the cabinet panel (branch cabinet: src/ui/cabinet/)"
fi

if $has_pedals; then
  log "pedal board: three pedals from the pedal browser"
  click "${pedal_page[@]}"
  sleep 0.5
  k=1
  for model in subtavo dualvane grindel; do
    hover "${rest[@]}"
    shot "before_$model"
    click "$(empty_slot_x $k)" "$empty_slot_y"
    sleep 0.6
    eval "click \"\${${model}[@]}\""
    sleep 0.5
    click "${pedal_browser_close[@]}"
    expect changed "before_$model" "after_$model" $((68 + 232 * k - $(board_shift $((k + 1))))) 118 154 297 \
      "no $model pedal appeared in place $((k + 1))" && edits=$((edits + 1))
    k=$((k + 1))
  done
else
  skip_step "add three pedals" "the pedal board, pedal panels and pedal browser (branches pedal-page, pedal-panels, pedal-reorder: src/ui/pedals/)"
fi

if $has_reorder; then
  log "pedal board: drag the fourth pedal to the second place"
  hover "${rest[@]}"
  shot before_reorder
  drag "${grab_fourth[@]}" "${drop_second[@]}"
  hover "${rest[@]}"
  expect changed before_reorder after_reorder "${second_plate[@]}" "the second place shows the same pedal after the drag" \
    && edits=$((edits + 1))
else
  skip_step "reorder the pedals" "pedal reordering (branch pedal-reorder: src/ui/pedals/reorder/)"
fi

sleep 1
render edited
check heard edited plain
[ $edits -gt 0 ] && check different factory edited

if [ $edits -gt 0 ]; then
  log "undo the $edits edits (Ctrl+Z), then redo them (Ctrl+Shift+Z)"
  # On the pedal board the chain is seen to follow: back to the first pedal
  # alone, then the edited chain again.
  hover "${rest[@]}"
  shot edited_board
  for _ in $(seq $edits); do key ctrl+z; sleep 0.3; done
  $has_pedals && expect unchanged before_subtavo undone_board "${board[@]}" "Ctrl+Z did not take the pedal board back"
  sleep 1
  render undone
  check close factory undone -60
  for _ in $(seq $edits); do key ctrl+shift+z; sleep 0.3; done
  # Everything redone: the undo and redo icons as they were after the edits
  # (the board itself is not scrolled to its end now, as it was then).
  expect unchanged edited_board redone_board "${undo_redo_icons[@]}" "Ctrl+Shift+Z did not redo every edit"
  sleep 1
  render redone
  check close edited redone -60
fi

if $has_save; then
  log "save under a new name: the save icon, then the file chooser"
  hover 600 300
  shot before_save
  click "${save_icon[@]}"
  chooser=""
  for _ in $(seq 30); do
    chooser=$(xdotool search --onlyvisible --name "^Please select location to save program" 2>/dev/null | tail -1)
    [ -n "$chooser" ] && break
    sleep 0.1
  done
  if [ -z "$chooser" ]; then
    fail "the save icon opened no file chooser"
  else
    # The framework's own chooser (no desktop chooser is installed): its file
    # name box lies 62 px above the window's bottom edge whatever its size.
    eval "$(xdotool getwindowgeometry --shell "$chooser" | sed 's/^/chooser_/')"
    timeout 5 xdotool mousemove --window "$chooser" --sync $((chooser_WIDTH / 2 + 25)) $((chooser_HEIGHT - 62)) click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "E2E Rig"
    xdotool key Return
    sleep 1
  fi
  saved=$(find "$HOME/Documents" -name "E2E Rig.xml" 2>/dev/null | head -1)
  [ -n "$saved" ] || fail "no preset file \"E2E Rig.xml\" in the user's presets"
  hover 600 300
  expect changed before_save after_save "${name_label[@]}" "the header still shows the old program name"
else
  skip_step "save under a new name" "the header's program strip (branch header: src/ui/header/)"
fi

quit_app
saved_values first
if $has_amp; then [ "$(state _Preamp_Type)" = "0.0" ] || fail "the amplifier type saved is $(state _Preamp_Type), not Ravelin (0)"; fi
if $has_cabinet; then [ "$(state _CabinetType)" = "7.0" ] || fail "the cabinet type saved is $(state _CabinetType), not 7"; fi
if $has_pedals; then [ "$(state Number_Of_Pedals)" = "4.0" ] || fail "$(state Number_Of_Pedals) pedals saved, not 4"; fi
$has_save && saved_program_is "E2E Rig.xml" "the saved \"E2E Rig\""

restart_twice edited
finish skip-if-any
