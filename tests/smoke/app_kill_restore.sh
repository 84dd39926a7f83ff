#!/usr/bin/env bash
# An edit survives a kill: the application is started under a virtual display
# against a JACK dummy server (once first, to see the tuner off), the header's
# tuner button is clicked (the tuner's state is a global parameter of the saved
# state), the application is killed (SIGKILL, no chance to save) once the
# autosave has written the edit (10 s at most), and started again. The state it
# then holds, saved at an orderly quit, carries the edit.
# Usage: app_kill_restore.sh <application binary>
set -u
app="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$(dirname "$0")/jack_home.sh" kill

# The header's tuner button, in window coordinates: the product window at its
# first size (100 %) with the platform's own title bar, which a bare virtual
# display does not draw.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  app="$1"; work="$2"; here="$3"; settings="$4"
  wait_for_window() {
    for _ in $(seq 100); do
      w=$(xdotool search --onlyvisible --name "Quillon Plugin Suite" 2>/dev/null | tail -1)
      [ -n "$w" ] && { echo "$w"; return; }
      sleep 0.1
    done
  }
  quit_app() {
    kill -TERM $1
    for _ in $(seq 100); do kill -0 $1 2>/dev/null || break; sleep 0.1; done
    kill -KILL $1 2>/dev/null
    wait $1
  }
  # A first run only to see the tuner as the first start leaves it.
  "$app" > "$work/zeroth.log" 2>&1 &
  pid=$!
  wait_for_window > /dev/null
  sleep 1
  quit_app $pid
  cp "$settings" "$work/before.settings"

  "$app" > "$work/first.log" 2>&1 &
  pid=$!
  w=$(wait_for_window)
  sleep 2
  # The product window (1024 x 578 at 100 %) lies at the bottom of the
  # window, under the bar that says the input is muted when the bar is there.
  height=$(xdotool getwindowgeometry --shell "$w" | sed -n "s/^HEIGHT=//p")
  echo "window height $height, clicked at 692,$(( height - 578 + 28 ))" > "$work/click.txt"
  xdotool mousemove --window "$w" --sync 692 $(( height - 578 + 28 )) click 1
  # The autosave looks once a second; a loaded machine gets up to 10 s.
  for _ in $(seq 100); do
    [ "$(python3 "$here/state_value.py" "$settings" Tuner_On 2>/dev/null)" = "Tuner_On 1.0" ] && break
    sleep 0.1
  done
  kill -KILL $pid
  wait $pid 2>/dev/null
  cp "$settings" "$work/after_kill.settings"

  "$app" > "$work/second.log" 2>&1 &
  pid=$!
  wait_for_window > /dev/null
  sleep 3
  quit_app $pid
  echo $? > "$work/exit.txt"
' kill_restore "$app" "$work" "$here" "$settings"

status=0
before=$(python3 "$here/state_value.py" "$work/before.settings" Tuner_On)
[ "$before" = "Tuner_On 0.0" ] || { echo "the first start has the tuner on already ('$before'): the click would change nothing"; status=1; }
after_kill=$(python3 "$here/state_value.py" "$work/after_kill.settings" Tuner_On)
restored=$(python3 "$here/state_value.py" "$settings" Tuner_On)
[ "$after_kill" = "Tuner_On 1.0" ] || { echo "the edit was not on disk 10 s after it was made (or the click missed the tuner button: the header's layout moved?): '$after_kill'"; cat "$work/click.txt" "$work/first.log"; status=1; }
[ "$restored" = "Tuner_On 1.0" ] || { echo "the restarted application did not bring the edit back: '$restored'"; status=1; }
[ "$(cat "$work/exit.txt" 2>/dev/null)" = "0" ] || { echo "second run exit status $(cat "$work/exit.txt" 2>/dev/null)"; status=1; }
[ $status -eq 0 ] && echo "kill and restore test passed"
exit $status
