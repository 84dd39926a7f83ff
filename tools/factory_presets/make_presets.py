#!/usr/bin/python3
"""Writes the factory bank from table.py.

The table names knobs the way the amplifiers and pedals label them; this
script turns every entry into host-parameter values (the rest of a preset keeps
the processor's defaults) and hands them to the project's own preset writer
(`quillon_preset_writer`, built from tools/preset_writer.cpp), so the files are
exactly what the program itself saves. Deterministic: the same table gives the
same files byte for byte.

    cmake --build build --target quillon_preset_writer
    tools/factory_presets/make_presets.py build/tools/quillon_preset_writer

Loudness: the acceptance check tests/acceptance/test_core_factory_loudness.py
measures every preset on its reference clip. With --calibrate the script
measures the bank the same way (build acc_core_factory_presets first) and
rewrites each preset's `level` in table.py so that it plays the clip at
TARGET_LUFS, then writes the bank:

    tools/factory_presets/make_presets.py build/tools/quillon_preset_writer \
        --calibrate build/tests/acceptance/acc_core_factory_presets
"""
import argparse
import importlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from table import BANK, CATEGORIES  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BANK_FOLDER = os.path.join(ROOT, "data", "Presets", "Factory")

AMPLIFIERS = {"Ravelin": (0, "_RZ_"), "QV": (1, "_QV_"), "WN380": (2, "_WN380_")}
AMP_KNOBS = {
    "Ravelin": {"InputPad", "Gain", "Drive", "Volume", "Treble", "Bass", "MidFreq", "MidLevel"},
    "QV": {"InputPad", "Bright", "Deep", "Gain", "Volume", "Treble", "HighMid", "LowMid", "Bass"},
    "WN380": {"InputPad", "Bright", "Deep", "Gain", "Volume", "Treble", "Mid", "Bass"},
}
CABINETS = ["WN112", "WN210", "WN115", "WN212", "WN410", "WN412", "WN810", "JM110", "JM112", "JM210", "JM115",
            "JM212", "JM410X", None, "XF112", "XF210", "XF115", "XF212", "XF410", "XF412"]
PEDALS = {
    "Scorra": (1, ["Level", "Saturation", "Presence", "Contour"]),
    "Swirlodon": (2, ["Ratio", "Width", "Speed", "Intensity"]),
    "WN260": (3, ["Comp", "Gain", "Blend"]),
    "Dualvane": (4, ["Blend", "Threshold", "VelocityDown", "VelocityUp", "SideChainOn"]),
    "Grindel": (5, ["Blend", "Level", "Tone", "Fuzz"]),
    "Orbisel": (6, ["Rate", "Color"]),
    "Subtavo": (7, ["OctaveLevel", "CleanLevel", "Filter", "Tone"]),
    "Brashford": (8, ["Gain", "Kick", "Shape", "Master"]),
    "HVNCompressor": (9, ["Level", "Threshold", "Attack", "Slope", "Blend"]),
    "SubtavoDlx": (10, ["CleanLevel", "CleanFilter", "DownOn", "DownLevel", "DownFilter", "DownMode", "UpOn",
                        "UpLevel", "UpFilter"]),
    "HVNCompressorDlx": (11, ["Threshold", "Attack", "Ratio", "Release", "Blend", "Low", "High", "Output"]),
}
SLOTS = 8
MUTED_DB = -36.1
TARGET_LUFS = -20.0
LEVEL_RANGE = (-24.0, 6.0)  # room left for the DI blend below and the knob's top


def values_of(p):
    """Host-parameter id -> value for one table entry."""
    v = {}
    model, knobs = p["amp"]
    index, prefix = AMPLIFIERS[model]
    v["_Preamp_Type"] = index
    v["_Preamp_OnOff"] = 1
    for knob, value in knobs.items():
        if knob not in AMP_KNOBS[model]:
            raise ValueError(f"{p['name']}: {model} has no knob {knob}")
        v[prefix + knob] = value

    v["_Cabinet_On"] = 1
    v["_CabinetType"] = CABINETS.index(p["cab"])
    v["_Cab_IR_Volume"] = p["level"]
    v["_Cab_DI_Volume"] = MUTED_DB if p["di"] is None else p["level"] + p["di"]
    for key in ("_Cab_IR_Volume", "_Cab_DI_Volume"):
        if not MUTED_DB <= v[key] <= 6.0:
            raise ValueError(f"{p['name']}: {key} {v[key]} dB out of range")
    v["_Room_Level"] = p["room"]
    v["_Rev Time"] = p["rev"]
    v["_NoiseGate_Intensity"] = p["gate"]
    v["_AllPedal_OnOff"] = 1

    if len(p["pedals"]) > SLOTS:
        raise ValueError(f"{p['name']}: more than {SLOTS} pedals")
    for slot in range(1, SLOTS + 1):
        v[f"{slot}__Pedal_Type"] = 0
        v[f"{slot}__Pedal_OnOff"] = 1
    for slot, (model, knobs) in enumerate(p["pedals"], start=1):
        kind, names = PEDALS[model]
        v[f"{slot}__Pedal_Type"] = kind
        for knob, value in knobs.items():
            if knob not in names:
                raise ValueError(f"{p['name']}: {model} has no knob {knob}")
            v[f"{slot}__{model}_{knob}"] = value
    v["Number_Of_Pedals"] = len(p["pedals"])
    v["Pedal_Routing"] = 0
    return v


def check_bank():
    names = [p["name"] for p in BANK]
    if len(set(n.lower() for n in names)) != len(names):
        raise ValueError("two presets share a name")
    used_amps = {p["amp"][0] for p in BANK}
    used_cabs = {p["cab"] for p in BANK}
    used_pedals = {m for p in BANK for m, _ in p["pedals"]}
    missing = (set(AMPLIFIERS) - used_amps) | ({c for c in CABINETS if c} - used_cabs) | (set(PEDALS) - used_pedals)
    if missing:
        raise ValueError(f"models used by no preset: {sorted(missing)}")
    if {p["category"] for p in BANK} != set(CATEGORIES):
        raise ValueError("a category has no preset")


def number(x):
    return repr(float(x))


def writer_input():
    lines = []
    for p in BANK:
        lines.append(f"file {p['name']}.xml")
        lines.append(f"category {p['category']}")
        lines.append("programmer Quillon")
        lines.append(f"comment {p['comment']}")
        for key, value in sorted(values_of(p).items()):
            lines.append(f"set {key}\t{number(value)}")
        lines.append("end")
    return "\n".join(lines) + "\n"


def write_bank(writer, out):
    check_bank()
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.endswith(".xml"):
            os.unlink(os.path.join(out, old))
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write(writer_input())
        spec = f.name
    try:
        subprocess.run([writer, spec, out], check=True)
    finally:
        os.unlink(spec)


def calibrate(writer, renderer):
    """Measures the bank as the acceptance check does and moves every preset's
    level to TARGET_LUFS (the IR and DI volumes follow the cabinet's output,
    so the loudness moves by as many dB)."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "acceptance"))
    from test_core_factory_loudness import measure_bank  # noqa: E402
    work = tempfile.mkdtemp()
    try:
        write_bank(writer, os.path.join(work, "Factory"))
        results, loaded = measure_bank(renderer, work)
    finally:
        shutil.rmtree(work)
    if not loaded:
        raise SystemExit("a preset did not load")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "table.py")
    text = open(path, encoding="utf-8").read()
    levels = {p["name"]: p["level"] for p in BANK}
    out_of_range = []
    for name, lufs, _ in results:
        level = round(levels[name] + TARGET_LUFS - lufs, 1)
        print(f"  {name:24s} {lufs:7.2f} LUFS: level {levels[name]:+5.1f} -> {level:+5.1f} dB")
        if not LEVEL_RANGE[0] <= level <= LEVEL_RANGE[1]:
            out_of_range.append(name)
            continue
        start = text.index(f'preset("{name}",')
        match = re.compile(r"level=[-+0-9.]+").search(text, start)
        text = text[:match.start()] + f"level={level:.1f}" + text[match.end():]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    if out_of_range:
        raise SystemExit(f"change the knobs of these presets, their level is out of {LEVEL_RANGE}: {out_of_range}")
    BANK[:] = importlib.reload(sys.modules["table"]).BANK


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("writer", help="path of the built quillon_preset_writer")
    ap.add_argument("--out", default=BANK_FOLDER, help="bank folder to write (default: %(default)s)")
    ap.add_argument("--calibrate", metavar="RENDERER", help="path of the built acc_core_factory_presets")
    args = ap.parse_args()
    if args.calibrate:
        calibrate(args.writer, args.calibrate)
    write_bank(args.writer, args.out)
    print(f"{len(BANK)} presets written to {args.out}")


if __name__ == "__main__":
    main()
