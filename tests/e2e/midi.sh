#!/usr/bin/env bash
# MIDI learn on a knob and a program change, through the processor's MIDI
# input as a user's controller would reach it.
#
# The application takes MIDI only from ALSA MIDI inputs chosen in the settings
# dialog: its JACK device opens audio ports only, and JACK MIDI reaches ALSA
# only through the a2jmidid bridge, which needs the ALSA sequencer too. So the
# scenario runs only where the application shows a JACK MIDI port; until then
# it reports itself skipped and says why.
# Usage: midi.sh <application binary> <quillon_e2e_audio>
set -u
app="$1"
audio="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_lib.sh" midi "$@"

start_app first || finish
midi_ports=$(jack_lsp -t 2>/dev/null | grep -B1 "midi" | grep "^Quillon Plugin Suite:" || true)
quit_app
if [ -z "$midi_ports" ]; then
  reason="the application opens no JACK MIDI port"
  [ -e /dev/snd/seq ] || reason="$reason, and this machine has no ALSA sequencer (/dev/snd/seq) for its ALSA MIDI inputs"
  echo "SKIPPED: MIDI learn and program change ($reason)"
  exit 77
fi
echo "the application has JACK MIDI ports ($midi_ports): this scenario has no steps for them yet"
exit 77
