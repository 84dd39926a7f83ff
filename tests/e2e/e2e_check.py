"""Checks of what the end-to-end scenarios see and hear.

  differs <a.xwd> <b.xwd> <x> <y> <w> <h> <top a> <top b>   exit 0 when the region
      (design coordinates; top = the height of the bar above the product window in
      each shot) differs visibly
  heard <name> <character>                         the render <name>-out.wav against
      <name>-in.wav: the rig plays, and changes the signal as <character> says
      ("drive": harmonics the signal does not have, under a cabinet's roll-off)
  identical <a> <b>                                renders a and b bit for bit as 24-bit samples
  close <a> <b> <dBFS>                             renders a and b apart by less than dBFS
                                                   at every sample
  different <a> <b>                                renders a and b clearly apart
  program <settings file>                          the path of the program the saved state names
"""
import struct
import sys

import numpy as np
from scipy.io import wavfile


def read_xwd(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    bits, line, ncolors, byte_order = h[11], h[12], h[19], h[7]
    if bits != 32:
        raise SystemExit(f"{path}: {bits} bits a pixel, expected 32")
    start = header_size + 12 * ncolors
    pixels = np.frombuffer(data, dtype=np.uint8, count=line * height, offset=start).reshape(height, line)
    pixels = pixels[:, : 4 * width].reshape(height, width, 4)
    # Least significant byte first: blue, green, red, unused.
    return pixels[:, :, 2::-1].astype(np.float64) if byte_order == 0 else pixels[:, :, 1:].astype(np.float64)


def differs(a, b, x, y, w, h, top_a, top_b):
    x, y, w, h, top_a, top_b = (int(v) for v in (x, y, w, h, top_a, top_b))
    ra = read_xwd(a)[top_a + y: top_a + y + h, x: x + w]
    rb = read_xwd(b)[top_b + y: top_b + y + h, x: x + w]
    if ra.shape != rb.shape or ra.size == 0:
        return True
    change = float(np.mean(np.abs(ra - rb)))
    print(f"region ({x}, {y}, {w}, {h}): mean change {change:.2f} of 255")
    return change > 3.0


def load(name):
    rate, out = wavfile.read(name + "-out.wav")
    _, sig = wavfile.read(name + "-in.wav")
    return rate, sig.astype(np.float64), out.astype(np.float64)


def band_energy(x, rate, lo, hi):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return float(np.sum(spectrum[(freqs >= lo) & (freqs < hi)])) + 1e-30


def db(v):
    return 10.0 * np.log10(v)


def heard(name, character):
    rate, sig, out = load(name)
    problems = []
    if not np.all(np.isfinite(out)):
        return ["the output holds samples that are not finite"]
    notes = slice(0, int(1.8 * rate))
    for ch in range(2):
        rms = np.sqrt(np.mean(out[notes, ch] ** 2))
        print(f"output {ch + 1}: {20 * np.log10(rms + 1e-30):.1f} dBFS RMS, peak {np.max(np.abs(out[:, ch])):.3f}")
        if rms < 10 ** (-60 / 20):
            problems.append(f"output {ch + 1} is silent while the signal plays (input muted?)")
    if problems:
        return problems
    y = out[notes, 0]
    x = sig[notes]
    # Not the input again: the best gain and delay (up to 50 ms) leave most of it.
    best = 0.0
    for lag in range(0, int(0.05 * rate), 8):
        xs = x[: len(x) - lag]
        ys = y[lag:]
        g = np.dot(xs, ys) / np.dot(xs, xs)
        best = max(best, 1.0 - np.sum((ys - g * xs) ** 2) / np.sum(ys ** 2))
    print(f"share of the output explained by a delayed, scaled input: {best:.3f}")
    if best > 0.9:
        problems.append(f"the output is the input again ({best:.3f} of it explained by gain and delay)")
    if character == "drive":
        # The signal has no partial above 8 x 82.4 Hz; a driven rig makes them,
        # and the cabinet keeps the top octaves well below the upper mids.
        new = db(band_energy(y, rate, 800, 5000) / band_energy(y, rate, 20, 800))
        had = db(band_energy(x, rate, 800, 5000) / band_energy(x, rate, 20, 800))
        top = db(band_energy(y, rate, 10000, 20000) / band_energy(y, rate, 800, 5000))
        print(f"energy 0.8-5 kHz against below: input {had:.1f} dB, output {new:.1f} dB; "
              f"10-20 kHz against 0.8-5 kHz in the output {top:.1f} dB")
        if new < had + 12 or new < -40:
            problems.append(f"no drive: the output's upper mids are {new:.1f} dB (the input's {had:.1f} dB)")
        if top > -15:
            problems.append(f"no cabinet roll-off: the top octaves are {top:.1f} dB against the upper mids")
    return problems


def identical(a, b):
    """Bit for bit as 24-bit samples, what an audio interface is given.

    The float renders may differ below that: a rig at rest does not give
    exactly 0 but a pattern some 300 dB down whose phase depends on the time
    since the start, and a render starts at no fixed time after it.
    """
    _, _, x = load(a)
    _, _, y = load(b)
    if x.shape != y.shape:
        return [f"{a} and {b} differ in length ({x.shape} against {y.shape})"]
    if np.array_equal(x, y):
        print(f"{a} and {b}: bit-identical floats over {len(x)} frames")
        return []
    scale = 2.0 ** 23
    qx = np.clip(np.round(x * scale), -scale, scale - 1)
    qy = np.clip(np.round(y * scale), -scale, scale - 1)
    where = np.argwhere(x != y)
    d = 20 * np.log10(np.max(np.abs(x - y)) + 1e-300)
    if np.array_equal(qx, qy):
        print(f"{a} and {b}: bit-identical as 24-bit samples over {len(x)} frames (as floats {len(where)} samples "
              f"differ, by at most {d:.1f} dBFS, from frame {where[0][0]})")
        return []
    q = np.argwhere(qx != qy)
    return [f"{a} and {b} differ from frame {q[0][0]} on ({len(q)} 24-bit samples, largest difference {d:.1f} dBFS)"]


def close(a, b, limit):
    _, _, x = load(a)
    _, _, y = load(b)
    if x.shape != y.shape:
        return [f"{a} and {b} differ in length ({x.shape} against {y.shape})"]
    d = 20 * np.log10(np.max(np.abs(x - y)) + 1e-30)
    print(f"{a} against {b}: largest difference {d:.1f} dBFS")
    return [] if d < float(limit) else [f"{a} and {b} differ by up to {d:.1f} dBFS (limit {limit})"]


def different(a, b):
    _, _, x = load(a)
    _, _, y = load(b)
    d = np.sqrt(np.sum((x - y) ** 2) / (np.sum(x ** 2) + 1e-30))
    print(f"{a} against {b}: the difference is {20 * np.log10(d + 1e-30):.1f} dB against {a}'s level")
    return [] if d > 0.1 else [f"{a} and {b} sound the same (difference {d:.4f} of the level)"]


def program(settings):
    import os
    import xml.etree.ElementTree as ET
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
    from state_value import saved_state
    state = saved_state(settings)
    if state is None:
        return ["the settings hold no processor state"]
    operator = ET.fromstring(state.get("ProgramOperator", "<none/>"))
    print(operator.get("lastLoadedProgramPath", ""))
    return []


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "differs":
        sys.exit(0 if differs(*args) else 1)
    problems = {"heard": heard, "identical": identical, "close": close, "different": different,
                "program": program}[command](*args)
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
