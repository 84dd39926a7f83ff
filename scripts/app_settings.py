"""The application's settings file as the tools write it: the JUCE property
file with the JACK device and a saved processor state, and that state's
JUCE-style base-64 memory blocks."""

import html
import re
import struct

B64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def b64_decode(text):
    size, enc = text.split(".", 1)
    n = 0
    for i, ch in enumerate(enc):
        n |= B64.index(ch) << (6 * i)
    return (n & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def b64_encode(data):
    n = int.from_bytes(data, "little")
    return str(len(data)) + "." + "".join(B64[(n >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))


def settings_text(rate, period, state=None):
    value = f'\n  <VALUE name="filterState" val="{state}"/>' if state else ""
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="{rate}.0" audioDeviceBufferSize="{period}"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>{value}
</PROPERTIES>
"""


def rig_state(state, rig):
    """The saved processor state with the program values of a rig."""
    amplifier, pedals, room = rig
    data = b64_decode(state)
    magic, size = struct.unpack("<II", data[:8])
    xml = data[8:8 + size].decode().rstrip("\0")
    values = {"_Preamp_Type": amplifier, "_Preamp_OnOff": 1, "_Cabinet_On": 1, "_Room_Level": room,
              "Number_Of_Pedals": len(pedals), "_AllPedal_OnOff": 1}
    for slot in range(8):
        values[f"{slot + 1}__Pedal_Type"] = pedals[slot] if slot < len(pedals) else 0
        values[f"{slot + 1}__Pedal_OnOff"] = 1

    def program(match):
        text = html.unescape(match.group(1))
        for key, v in values.items():
            text, count = re.subn(rf'(<PARAM id="{re.escape(key)}" value=")[^"]*(")', rf"\g<1>{float(v)}\g<2>", text)
            if count != 1:
                raise RuntimeError(f"no program value {key} in the saved state")
        return 'ProgramParameters="' + html.escape(text, quote=True).replace("\r", "&#13;").replace("\n", "&#10;") + '"'

    xml = re.sub(r'ProgramParameters="([^"]*)"', program, xml)
    body = xml.encode() + b"\0"
    return b64_encode(struct.pack("<II", magic, len(body)) + body)
