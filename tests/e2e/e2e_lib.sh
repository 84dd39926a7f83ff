# Sourced by the end-to-end scenarios: the real application in a private home
# (only its JACK device chosen), against a JACK dummy server at 48 kHz and 128
# frames in synchronous mode, on a virtual display of its own; driven by mouse
# and keys through xdotool; heard through quillon_e2e_audio.
#
# Positions are the product window's design coordinates (1024 x 578 at 100 %).
# The framework's window puts a bar above the product window while the input
# is muted, so every click measures the window again and adds the bar's height.
#
# The caller sets app, audio (the JACK client) and here (this folder) and
# sources this file with the scenario's name and then its own arguments.
# Exit codes: 0 passed, 1 failed, 77 skipped (ctest SKIP_RETURN_CODE).

if [ -z "${E2E_DISPLAY_READY:-}" ]; then
  export E2E_DISPLAY_READY=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "${@:2}"
fi

jack_options="-S"
. "$here/../smoke/jack_home.sh" "e2e_$1"
name="$1"
artifacts="${E2E_ARTIFACTS:-}"
smoke="$here/../smoke"
source_root="$(cd "$here/../.." && pwd)"
py=/usr/bin/python3
app_pid=""
failures=0
skipped=()

e2e_cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
  # Kept always where E2E_ARTIFACTS names a folder, else after a failure in
  # the folder the build gives (E2E_FAILURE_ARTIFACTS).
  [ -z "$artifacts" ] && [ $failures -gt 0 ] && artifacts="${E2E_FAILURE_ARTIFACTS:-}"
  if [ -n "$artifacts" ]; then
    rm -rf "${artifacts:?}/$name"
    mkdir -p "$artifacts/$name"
    cp "$work"/*.wav "$work"/*.log "$work"/*.xwd "$work"/*.txt "$settings" "$artifacts/$name/" 2>/dev/null
  fi
  cleanup
}
trap e2e_cleanup EXIT

log() { echo "[$(date +%T)] $*"; }
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# A step whose interface is not built yet: named, with what it waits for.
skip_step() { echo "SKIPPED: $1 (needs $2)"; skipped+=("$1"); }
# Whether the source tree carries the interface a step needs.
has_ui() { [ -e "$source_root/src/ui/$1" ]; }

# --- The application -------------------------------------------------------

app_window() {
  xdotool search --onlyvisible --name "^Quillon Plugin Suite" 2>/dev/null | tail -1
}

start_app() {
  local t0
  t0=$(date +%s%N)
  "$app" > "$work/$1.log" 2>&1 &
  app_pid=$!
  win=""
  for _ in $(seq 150); do
    win=$(app_window)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { fail "no window after 15 s (log: $(tail -3 "$work/$1.log"))"; return 1; }
  local t1
  t1=$(date +%s%N)
  for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q "^Quillon Plugin Suite:out_2$" && break
    sleep 0.1
  done
  log "started ($1): window after $(((t1 - t0) / 1000000)) ms, audio ports after $((($(date +%s%N) - t0) / 1000000)) ms"
  # The first frames, the start-up synchronisation and the half second after
  # which the processor clears the undo history.
  sleep 1.5
}

quit_app() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid"
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    kill -KILL "$app_pid"
    fail "the application did not quit on SIGTERM"
  fi
  wait "$app_pid"
  local status=$?
  [ $status -eq 0 ] || fail "the application's exit status was $status"
  app_pid=""
}

# The product window's top inside the application window (the bar above it).
product_top() {
  local h
  h=$(xdotool getwindowgeometry --shell "$win" | sed -n "s/^HEIGHT=//p")
  echo $((h - 578))
}

# click <x> <y> [button]: design coordinates at 100 %.
click() {
  local top
  top=$(product_top)
  timeout 5 xdotool mousemove --window "$win" --sync "$1" $(($2 + top)) click "${3:-1}"
  sleep 0.4
}

double_click() {
  local top
  top=$(product_top)
  timeout 5 xdotool mousemove --window "$win" --sync "$1" $(($2 + top)) click --repeat 2 --delay 80 1
  sleep 0.4
}

hover() {
  local top
  top=$(product_top)
  timeout 5 xdotool mousemove --window "$win" --sync "$1" $(($2 + top))
  sleep 0.3
}

# drag <x0> <y0> <x1> <y1>: press, move in steps, release.
drag() {
  local top i steps=12
  top=$(product_top)
  timeout 5 xdotool mousemove --window "$win" --sync "$1" $(($2 + top)) mousedown 1
  sleep 0.15
  for i in $(seq $steps); do
    xdotool mousemove --window "$win" $(($1 + ($3 - $1) * i / steps)) $(($2 + top + ($4 - $2) * i / steps))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.8
}

# key <keys...>: keys to the window that has the focus (the application's).
key() {
  timeout 5 xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key --clearmodifiers "$@"
  sleep 0.4
}

# --- Looking and listening --------------------------------------------------

# shot <name>: the application window as <name>.xwd.
shot() { xwd -silent -id "$win" > "$work/$1.xwd"; product_top > "$work/$1.top"; }

# region_differs <shot a> <shot b> <x> <y> <w> <h>: true when the region (design
# coordinates) differs visibly between the two shots.
region_differs() {
  $py "$here/e2e_check.py" differs "$work/$1.xwd" "$work/$2.xwd" "$3" "$4" "$5" "$6" "$(cat "$work/$1.top")" "$(cat "$work/$2.top")"
}

# expect changed|unchanged <shot a> <shot b> <x> <y> <w> <h> <message>: takes
# shot b until its region has changed (or not) against shot a, for up to 3 s
# (a repaint may come a little later on a loaded machine); fails with the
# message otherwise.
expect() {
  local want="$1" a="$2" b="$3" message="$8"
  for _ in $(seq 12); do
    shot "$b"
    if region_differs "$a" "$b" "$4" "$5" "$6" "$7" > "$work/region.txt"; then
      [ "$want" = changed ] && { cat "$work/region.txt"; return 0; }
    else
      [ "$want" = unchanged ] && { cat "$work/region.txt"; return 0; }
    fi
    sleep 0.25
  done
  cat "$work/region.txt"
  fail "$message"
  return 1
}

# render <name>: plays the test signal and records <name>-out.wav. The tool
# bounds its own wait for the recording; the outer limit also covers a JACK
# call that never returns.
render() {
  timeout -k 5 60 "$audio" "$work/$1" > "$work/$1.log" 2>&1 \
    || { fail "rendering $1 (exit $?): $(cat "$work/$1.log")"; return 1; }
  log "$(cat "$work/$1.log")"
}

# check heard <render> <character> | identical <a> <b> | close <a> <b> <dBFS>
#       | different <a> <b>
check() {
  local what="$1" out
  shift
  local args=()
  case "$what" in
    heard) args=("$work/$1" "$2") ;;
    close) args=("$work/$1" "$work/$2" "$3") ;;
    *) args=("$work/$1" "$work/$2") ;;
  esac
  out=$($py "$here/e2e_check.py" "$what" "${args[@]}" 2>&1)
  local status=$?
  echo "$out" | sed "s|$work/||g; s/^/    /"
  [ $status -eq 0 ] || fail "$what $*"
}

# --- Steps shared by the scenarios -------------------------------------------

# The settings dialog (Ctrl+,), a window of its own, 500 units wide: the
# "Mute audio input" switch at (175, 12, 300, 24); Escape closes the dialog.
# The bar over the product window that says the input is muted goes with it.
unmute_input() {
  log "unmute the input in the settings dialog (Ctrl+,)"
  key ctrl+comma
  local dialog=""
  for _ in $(seq 50); do
    dialog=$(xdotool search --onlyvisible --name "^Audio/MIDI Settings" 2>/dev/null | tail -1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { fail "Ctrl+, opened no settings dialog"; return 1; }
  sleep 0.3
  timeout 5 xdotool mousemove --window "$dialog" --sync 325 24 click 1
  sleep 0.3
  timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key Escape
  local closed=false
  for _ in $(seq 30); do
    xdotool search --onlyvisible --name "^Audio/MIDI Settings" > /dev/null 2>&1 || { closed=true; break; }
    sleep 0.1
  done
  $closed || fail "Escape did not close the settings dialog"
  [ "$(product_top)" = "0" ] || fail "the bar that says the input is muted is still there"
}

# Opens the preset browser from the program name in the header, loads "Arena
# Drive" with a click in the program grid and closes the browser with its
# close button. Header: the program name's click area (265, 20, 177, 14)
# inside the strip at (249, 11). Preset browser: the title (79, 52, 219, 16)
# and the search field (347, 49, 245, 24), looked at to tell it is open; the
# program grid (344, 87, 613, 441) in two columns of 264 x 44 cells, the
# second column at x 328 of the grid (its scroll bar takes 8 of the 613), a
# cell's favourite star at (232, 14); the close button (939, 50, 16, 16). The
# grid lists the library in order, "Amber Valve", "Arena Drive", ...: "Arena
# Drive" is the first cell of the second column.
program_name=(353 27)
browser_top=(79 49 513 24)
arena_drive=(772 109)
browser_close=(947 58)
load_arena_drive() {
  log "open the preset browser from the program name"
  shot browser_closed
  click "${program_name[@]}"
  expect changed browser_closed browser_open "${browser_top[@]}" "the preset browser did not open"
  log "load \"Arena Drive\" with a click, close the browser"
  click "${arena_drive[@]}"
  sleep 1
  click "${browser_close[@]}"
  expect changed browser_open arena_drive_loaded "${browser_top[@]}" "the browser's close button left it open"
}

# state <id>: a parameter's value in the state the application saved at quit.
state() { $py "$smoke/state_value.py" "$settings" "$1" | sed 's/^[^ ]* //'; }

# The path of the program the state saved at the last quit names.
program_path() { $py "$here/e2e_check.py" program "$settings"; }

# saved_values <name>: every parameter of the state saved at the last quit.
saved_values() { $py "$smoke/state_value.py" "$settings" '*' > "$work/$1_values.txt"; }

# same_values <a> <b>: the two saved states hold the same values.
same_values() {
  cmp -s "$work/$1_values.txt" "$work/$2_values.txt" \
    || fail "the states saved after $1 and $2 differ: $(diff "$work/$1_values.txt" "$work/$2_values.txt" | head -4 | tr '\n' ' ')"
}

# saved_program_is <path end> <what>: the state saved at the last quit names
# the program whose path ends in <path end>.
saved_program_is() {
  case "$(program_path)" in
    */"$1") ;;
    *) fail "the state saved at quit names the program '$(program_path)', not $2" ;;
  esac
}

# restart_twice <render> [command...]: starts the application twice more on
# the state the last quit saved. The first render after the first start is
# close to <render>; the first session's engine carries its history (the
# earlier rigs' tails, a preset's fades) 90 dB and more down, while a fresh
# start with the saved state has none, so the renders after the two starts are
# the same bit for bit; and the three saved states hold the same values. The
# command, if any, runs right after the first start. The state saved at the
# first quit is expected in first_values.
restart_twice() {
  local reference="$1"
  shift
  log "restart"
  start_app second || finish
  [ $# -gt 0 ] && "$@"
  render restarted
  check close "$reference" restarted -60
  quit_app
  saved_values second

  log "restart once more"
  start_app third || finish
  render restarted_again
  check identical restarted restarted_again
  quit_app
  saved_values third
  same_values first second
  same_values second third
}

# Ends the scenario: failed, skipped in part (reported), or passed.
finish() {
  if [ $failures -gt 0 ]; then
    echo "$name: $failures check(s) failed"
    exit 1
  fi
  if [ ${#skipped[@]} -gt 0 ] && [ "${1:-}" = "skip-if-any" ]; then
    echo "$name: skipped (${#skipped[@]} step(s) wait for their interface)"
    exit 77
  fi
  echo "$name: passed${skipped:+ (${#skipped[@]} step(s) skipped)}"
  exit 0
}
