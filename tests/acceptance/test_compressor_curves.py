"""Static curves of the three compressor pedals, read through their meters,
against the textbook soft-knee gain computer: no reduction below T - W/2,
a parabola across the knee, and (1 - 1/R) (L - T) above T + W/2."""
import os
import subprocess
import sys

import numpy as np


def knee_reduction(level, threshold, width, slope):
    level = np.asarray(level, dtype=float)
    below = level < threshold - width / 2
    above = level > threshold + width / 2
    knee = slope * (level - threshold + width / 2) ** 2 / (2 * width)
    return np.where(below, 0.0, np.where(above, slope * (level - threshold), knee))


def settings(pedal, knobs):
    """Threshold, knee width and slope from the knob positions."""
    if pedal == "WN260":
        comp = knobs[0]
        return -28 * comp - 10, 3.0, 1.0
    if pedal == "HVNCompressor":
        thr, slope_knob = knobs
        ratio = 2 + 58 * (200 ** slope_knob - 1) / 199
        # A ratio that lands a hair under 60 still compresses by 1 - 1/R.
        return -20 * thr - 12, 10.0, (1 - 1 / ratio) if ratio < 60 - 1e-4 else None
    if pedal == "HVNCompressorDeluxe":
        thr, ratio_knob = knobs
        ratio = 58 * ratio_knob + 2
        return 38.666668 * 2 ** (-2 * thr) - 48.666668, 13.0, 1.0 if ratio >= 60 else 1 - 1 / ratio
    raise ValueError(pedal)


def main(folder):
    out = subprocess.run([os.path.join(folder, "acc_compressor_curves")], check=True, capture_output=True,
                         text=True).stdout
    rows = {}
    for line in out.splitlines():
        parts = line.split()
        pedal = parts[0]
        values = [float(v) for v in parts[1:]]
        knobs = tuple(values[:-3])
        rows.setdefault((pedal, knobs), []).append(values[-3:])

    failures = []
    checked = 0
    for (pedal, knobs), data in rows.items():
        data = np.array(data)
        level, meter0, meter1 = data[:, 0], data[:, 1], data[:, 2]
        # The knob lists printed per pedal: WN260 Comp Gain Blend; HVN Threshold
        # Slope; Deluxe Threshold Ratio.
        key = knobs[:1] if pedal == "WN260" else knobs
        threshold, width, slope = settings(pedal, key)
        if slope is None:
            # Slope at the top: the ratio is 60 within single precision, so the
            # pedal either limits or keeps 1/60 of the excess; both are allowed.
            limit = knee_reduction(level, threshold, width, 1.0)
            near = knee_reduction(level, threshold, width, 1 - 1 / 60)
            ok0 = (np.abs(meter0 - limit) < 0.01) | (np.abs(meter0 - near) < 0.01)
            err = np.where(ok0, 0.0, 1.0)
            expect0 = limit
        else:
            expect0 = knee_reduction(level, threshold, width, slope)
            expect1 = knee_reduction(level - 6, threshold, width, slope)
            err = np.maximum(np.abs(meter0 - expect0), np.abs(meter1 - expect1)) - (0.005 + 2e-4 * expect0)
        checked += len(level)
        # Levels below, inside and above the knee must all be present.
        regions = {"below": level < threshold - width / 2, "knee": np.abs(level - threshold) < width / 2,
                   "above": level > threshold + width / 2}
        for name, mask in regions.items():
            if not mask.any():
                failures.append(f"{pedal} {knobs}: no level {name} the knee")
        for i in np.nonzero(err > 0)[0]:
            failures.append(f"{pedal} {knobs} level {level[i]:.1f} dB: meter {meter0[i]:.5f}/{meter1[i]:.5f}, "
                            f"expected {expect0[i]:.5f}")

    # The figures quoted for the pedals, read off the rendered curves.
    def meter_at(pedal, knobs, lvl):
        data = np.array(rows[(pedal, knobs)])
        return data[np.argmin(np.abs(data[:, 0] - lvl)), 1]

    quoted = [
        ("WN260", (0.5, 0.5, 1.0), -30, 0.0), ("WN260", (0.5, 0.5, 1.0), -24, 0.375),
        ("WN260", (0.5, 0.5, 1.0), -22.5, 1.5), ("WN260", (0.5, 0.5, 1.0), 0, 24.0),
        ("HVNCompressor", (0.5, 0.0), -27, 0.0), ("HVNCompressor", (0.5, 0.0), -22, 0.625),
        ("HVNCompressor", (0.5, 0.0), -17, 2.5), ("HVNCompressor", (0.5, 0.0), -2, 10.0),
    ]
    for pedal, knobs, lvl, expected in quoted:
        got = meter_at(pedal, knobs, lvl)
        if abs(got - expected) > 0.01:
            failures.append(f"{pedal} at {lvl} dB: {got:.4f}, quoted {expected}")

    print(f"{checked} settled levels checked over {len(rows)} knob settings")
    if failures:
        print("\n".join(failures[:40]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
