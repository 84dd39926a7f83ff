# Sourced by the application smoke tests: a private home folder whose settings
# open JACK's "system" device at 48 kHz and 128 frames, and a JACK server with
# the dummy driver under a name of its own (the first argument names the test);
# jack_options, when set, adds options of the server (before the driver).
# Sets work, server, settings and jack_pid; everything goes at exit.
work=$(mktemp -d)
server="quillon_${1}_$$"
cleanup() {
  [ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work"
export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1
mkdir -p "$HOME/.config/Quillon"
settings="$HOME/.config/Quillon/Quillon Plugin Suite.settings"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="128"/>
  </VALUE>
</PROPERTIES>
XML

jackd -n "$server" ${jack_options:-} -d dummy -r 48000 -p 128 > "$work/jack.log" 2>&1 &
jack_pid=$!
for _ in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
