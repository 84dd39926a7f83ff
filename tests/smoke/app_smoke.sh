#!/usr/bin/env bash
# Starts the application under a virtual display against a JACK server with
# the dummy driver, lets it run audio for a few seconds, asks it to quit as
# log-out or Ctrl-C would (SIGTERM) and checks that it left its settings.
# Usage: app_smoke.sh <application binary>
set -u
app="$1"
. "$(dirname "$0")/jack_home.sh" smoke

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" > "$2/app.log" 2>&1 &
  app_pid=$!
  sleep 5
  jack_lsp > "$2/ports.txt" 2>&1
  kill -TERM $app_pid
  for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $app_pid 2>/dev/null; then kill -KILL $app_pid; echo "did not quit" > "$2/quit.txt"; fi
  wait $app_pid
  echo $? > "$2/exit.txt"
' smoke "$app" "$work"

status=0
grep -q "Quillon Plugin Suite:out_1" "$work/ports.txt" || { echo "application did not run audio through JACK"; cat "$work/ports.txt" "$work/app.log"; status=1; }
[ -f "$work/quit.txt" ] && { echo "application did not quit on SIGTERM"; status=1; }
[ "$(cat "$work/exit.txt" 2>/dev/null)" = "0" ] || { echo "application exit status $(cat "$work/exit.txt" 2>/dev/null)"; status=1; }
grep -q 'name="filterState"' "$settings" || { echo "settings file has no processor state"; cat "$settings"; status=1; }
[ $status -eq 0 ] && echo "smoke test passed"
exit $status
