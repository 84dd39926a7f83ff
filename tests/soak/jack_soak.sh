#!/usr/bin/env bash
# Starts a JACK server with the dummy driver (its own name, so parallel runs
# and a running desktop server are left alone), runs the soak program against
# it for the given time and stops the server.
# Usage: jack_soak.sh <soak binary> <seconds> [rate] [period]
set -u
soak="$1"
seconds="$2"
rate="${3:-48000}"
period="${4:-128}"
server="quillon_soak_$$"
log=$(mktemp)
cleanup() {
  [ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null
  wait 2>/dev/null
  rm -f "$log"
}
trap cleanup EXIT

export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1
jackd -n "$server" -d dummy -r "$rate" -p "$period" > "$log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
jack_lsp > /dev/null 2>&1 || { echo "JACK server did not start"; cat "$log"; exit 1; }

"$soak" "$seconds"
