#!/usr/bin/env bash
# The application and its devices, started for real under a virtual display:
#  1. no JACK server and no ALSA device: it starts, its window says no device
#     was found (or, with a JACK device in its settings, that audio stopped),
#     it does not crash and its log does not grow;
#  2. a second start while one runs opens no second engine (no second JACK
#     client), leaves the settings file as it was and brings the first
#     window to the front;
#  3. the JACK server goes away for 3 s: the program keeps running, its window
#     says audio stopped, and it reconnects by itself within 10 s.
# Each part uses its own home folder and its own JACK server name.
# Usage: app_devices.sh <application binary>
set -u
app="$1"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
work=$(mktemp -d)
export JACK_NO_AUDIO_RESERVATION=1
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

title() { xwininfo -root -tree | grep -o '"Quillon Plugin Suite[^"]*"' | head -1 | tr -d '"'; }
alive() { kill -0 "$1" 2>/dev/null; }
stop_app() { # pid name
  kill -TERM "$1"
  for _ in $(seq 100); do alive "$1" || break; sleep 0.1; done
  alive "$1" && { kill -KILL "$1"; fail "$2 did not quit on SIGTERM"; }
  wait "$1"
  local code=$?
  [ "$code" = 0 ] || fail "$2 exit status $code"
}
start_jack() { # server rate
  jackd -n "$1" -d dummy -r "$2" -p 128 > "$work/jack.log" 2>&1 &
  jack_pid=$!
  pids+=("$jack_pid")
  for _ in $(seq 50); do jack_lsp -s "$1" > /dev/null 2>&1 && return 0; sleep 0.1; done
  fail "JACK server did not start"; cat "$work/jack.log"; return 1
}
wait_ports() { # server seconds
  for _ in $(seq $(( $2 * 10 ))); do
    jack_lsp -s "$1" 2>/dev/null | grep -q "^Quillon Plugin Suite:out_1$" && return 0
    sleep 0.1
  done
  return 1
}
new_home() { # name [with JACK setup]
  export HOME="$work/$1"
  mkdir -p "$HOME/.config/Quillon"
  settings="$HOME/.config/Quillon/Quillon Plugin Suite.settings"
  if [ "${2:-}" = jack ]; then
    cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="128"/>
  </VALUE>
</PROPERTIES>
XML
  fi
}

# 1. No device at all; and no server for the JACK device the settings name
#    (retried every few seconds, quietly).
without_device() { # home [jack] expected-title
  new_home "$1" "$2"
  export JACK_DEFAULT_SERVER="quillon_none_$$"
  "$app" > "$work/$1.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  local early late
  early=$(wc -l < "$work/$1.log")
  sleep 4
  late=$(wc -l < "$work/$1.log")
  alive "$pid" || fail "$1: the program did not survive without a device"
  case "$(title)" in
    *"$3"*) ;;
    *) fail "$1: window title '$(title)' does not say '$3'" ;;
  esac
  [ "$late" = "$early" ] || fail "$1: the log grows without a device ($early, then $late lines)"
  [ "$late" -le 5 ] || fail "$1: $late log lines without a device"
  alive "$pid" && stop_app "$pid" "$1: the program without a device"
  [ $status -ne 0 ] && cat "$work/$1.log"
}
if [ -s /proc/asound/cards ] && ! grep -q "no soundcards" /proc/asound/cards; then
  echo "part 1 skipped: this machine has an ALSA sound card"
else
  without_device none "" "No audio device found"
  without_device jack_gone jack "Audio stopped"
fi

# 2. A second start, and 3. the server away and back.
new_home jack jack
server="quillon_devices_$$"
export JACK_DEFAULT_SERVER="$server"
start_jack "$server" 48000 || exit 1
"$app" > "$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_ports "$server" 10 || fail "the first start did not run audio through JACK"
sleep 4 # past the settings file's own 3 s save delay
cp "$settings" "$work/settings.before"

"$app" > "$work/second.log" 2>&1 &
second=$!
for _ in $(seq 50); do alive "$second" || break; sleep 0.1; done
if alive "$second"; then
  fail "the second start did not leave"; kill -KILL "$second"
fi
wait "$second"
[ $? = 0 ] || fail "the second start's exit status is not 0"
grep -q "already running" "$work/second.log" || fail "the second start did not say that one runs"
jack_lsp -s "$server" | grep -q "^Quillon Plugin Suite-" && fail "the second start opened a second engine"
cmp -s "$settings" "$work/settings.before" || fail "the settings file changed during the second start"
sleep 0.5
grep -q "brought to the front" "$work/first.log" || fail "the first program was not asked to show its window"

kill "$jack_pid"; wait "$jack_pid" 2>/dev/null
sleep 3
alive "$first" || fail "the program did not survive the server going away"
case "$(title)" in
  *"Audio stopped"*) ;;
  *) fail "window title '$(title)' does not say that audio stopped" ;;
esac
start_jack "$server" 48000 || exit 1
back=$(date +%s%N)
if wait_ports "$server" 10; then
  echo "reconnected $(( ($(date +%s%N) - back) / 1000000 )) ms after the server came back"
else
  fail "no reconnection within 10 s"
fi
sleep 0.5
[ "$(title)" = "Quillon Plugin Suite" ] || fail "window title '$(title)' after the reconnection"
alive "$first" && stop_app "$first" "the first program"
grep -q 'name="filterState"' "$settings" || fail "the settings file has no processor state after quitting"
[ $status -ne 0 ] && { echo "--- first program"; cat "$work/first.log"; echo "--- second start"; cat "$work/second.log"; }
[ $status -eq 0 ] && echo "device tests passed"
exit $status
