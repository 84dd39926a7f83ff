"""The deluxe compressor's Low/High network, rendered through the whole pedal
(Blend 0, Output 0.5), against the stated analog response
H(s) = (a s + b s^2 + c s^3) / (76300 + d s + e s^2 + f s^3), the factor 23.8,
the Output gain 5.59625 (5^o - 1) and the 5 Hz output high-pass, each
discretised independently with scipy; then the quoted figures of the stage."""
import os
import subprocess
import sys

import numpy as np
from scipy import signal

RATE = 96000


def knob(v):
    return (2 ** (v * 3.4575424) - 1) / 19


def analog(h, o):
    num = [5.2929426e-6 * h + 4.7671536e-5 * h * o, 0.00082772613 + 0.09723928 * h + 0.0074550168 * o,
           12.476895 + 226.4972 * h + 0.4972 * o, 0.0]
    den = [0.00081634908 * h, 0.12766310 + 14.891713 * h, 2312.9769 + 1529.3572 * h, 76300.0]
    while den[0] == 0.0 and num[0] == 0.0:
        num, den = num[1:], den[1:]
    return np.array(num), np.array(den)


def expected_response(h, o, freqs):
    num, den = analog(h, o)
    bz, az = signal.bilinear(23.8 * num, den, RATE)
    _, tone = signal.freqz(bz, az, worN=freqs, fs=RATE)
    g = np.tan(np.pi * 5 / RATE)
    # One-pole high-pass x - lowpass(x), the low-pass integrating with gain g:
    # p = g (x + x[-1]) / (1 + g) + (1 - g) / (1 + g) p[-1].
    _, lp = signal.freqz([g / (1 + g), g / (1 + g)], [1, -(1 - g) / (1 + g)], worN=freqs, fs=RATE)
    level = 5.59625 * (5 ** 0.5 - 1)
    return level * tone * (1 - lp)


def stage_db(h, o, f):
    num, den = analog(h, o)
    _, resp = signal.freqs(23.8 * num, den, worN=[2 * np.pi * f])
    return 20 * np.log10(abs(resp[0]))


def main(folder):
    out = subprocess.run([os.path.join(folder, "acc_deluxe_tone"), folder], check=True, capture_output=True,
                         text=True).stdout
    failures = []
    freqs = np.geomspace(10, 20000, 200)
    for line in out.splitlines():
        low, high = line.split()
        h, o = knob(float(low)), knob(float(high))
        ir = np.fromfile(os.path.join(folder, f"deluxe_tone_{low}_{high}.f64"))
        _, rendered = signal.freqz(ir, [1.0], worN=freqs, fs=RATE)
        expected = expected_response(h, o, freqs)
        dev = np.max(np.abs(20 * np.log10(np.abs(rendered) / np.abs(expected))))
        print(f"Low {low} High {high}: largest deviation {dev:.4f} dB over 10 Hz..20 kHz")
        if dev > 0.02:
            failures.append(f"Low {low} High {high}: deviates by {dev:.4f} dB")

    # Quoted figures of the tone stage (factor 23.8 included).
    one = knob(1.0)
    quoted = [((0, 0), 1000, -17.8, 0.3), ((0, 0), 10, -18.9, 0.2), ((0, 0), 12800, -16.3, 0.2),
              ((one, 0), 10, -0.2, 0.2), ((one, 0), 100, -5.0, 0.2), ((one, 0), 400, -13.7, 0.2),
              ((0, one), 3200, -3.6, 0.2), ((0, one), 20000, -1.1, 0.2)]
    for (h, o), f, db, tol in quoted:
        got = stage_db(h, o, f)
        if abs(got - db) > tol:
            failures.append(f"stage h={h:.4f} o={o:.4f} at {f} Hz: {got:.2f} dB, quoted {db}")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
