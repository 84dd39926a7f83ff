"""Prints "<id> <value>" for a program or global parameter ("*": all of them) of the
processor state that the application keeps in its settings file.
Usage: state_value.py <settings file> <parameter id or *>"""
import sys
import xml.etree.ElementTree as ET


def saved_state(settings):
    """The processor state (an XML element) in the settings file, or None."""
    root = ET.parse(settings).getroot()
    text = next((v.get("val") for v in root.iter("VALUE") if v.get("name") == "filterState"), None)
    if text is None:
        return None
    size, _, chars = text.partition(".")
    # The framework's own base-64 form: "<byte count>.<characters>", six bits a
    # character from the lowest bit up.
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    n = 0
    for i, c in enumerate(chars):
        n |= table.index(c) << (6 * i)
    data = (n & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")
    # Four magic bytes, the length of the XML text, the text.
    length = int.from_bytes(data[4:8], "little")
    return ET.fromstring(data[8:8 + length].decode("utf-8"))


def main():
    settings, param = sys.argv[1], sys.argv[2]
    state = saved_state(settings)
    if state is None:
        sys.exit(1)
    for attribute in ("ProgramParameters", "GlobalParameters"):
        for p in ET.fromstring(state.get(attribute)).iter("PARAM"):
            if param == "*" or p.get("id") == param:
                print(p.get("id"), p.get("value"))


if __name__ == "__main__":
    main()
