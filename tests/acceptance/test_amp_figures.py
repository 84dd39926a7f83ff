"""Amplifier figures measured on rendered signals: the QV gain stage's range
from Gain 0 to Gain 1, the -10 dB input pad of both amplifiers, and the
Ravelin soft limiter and antiderivative clipper."""
import os
import subprocess
import sys

import numpy as np

FS = 96000.0


def amplitude(x, f=100.0):
    n = np.arange(len(x))
    basis = np.column_stack([np.sin(2 * np.pi * f * n / FS), np.cos(2 * np.pi * f * n / FS), np.ones(len(x))])
    coef, *_ = np.linalg.lstsq(basis, x.astype(np.float64), rcond=None)
    return np.hypot(coef[0], coef[1])


def load(folder):
    exe = os.path.join(folder, "acc_amp_figures")
    raw = os.path.join(folder, "amp_figures.f32")
    lines = subprocess.run([exe, raw], check=True, capture_output=True, text=True).stdout.split("\n")
    data = np.fromfile(raw, dtype=np.float32)
    series, offset = {}, 0
    for line in filter(None, lines):
        name, frames = line.split()
        frames = int(frames)
        width = 1 if name.startswith(("qv_", "rz_")) else 2
        series[name] = data[offset: offset + width * frames].reshape(frames, width)
        offset += width * frames
    return series


def clip_average(t0, t1):
    """Mean of the hard clip at +-15 over [t0, t1], integrated segment by segment."""
    def integral(t):  # integral of clip from 0 to t
        a = abs(t)
        return 0.5 * t * t if a <= 15 else 15 * a - 112.5
    if t1 == t0:
        return float(np.clip(t0, -15, 15))
    return (integral(t1) - integral(t0)) / (t1 - t0)


def main():
    s = load(sys.argv[1])
    failures = []

    # The gain stage is an inverting amplifier, -Rin/Rf at low frequencies,
    # with Rin = 63.4k + 100k g and Rf = 110k - 100k g.
    def stage_gain(g):
        return (63400 + 100000 * g) / (110000 - 100000 * g)
    want = stage_gain(1.0) / stage_gain(0.0)
    got = amplitude(s["qv_gain1"][:, 0]) / amplitude(s["qv_gain0"][:, 0])
    print(f"QV Gain 1 / Gain 0 at 100 Hz: {got:.4f} (circuit {want:.4f}: {stage_gain(0):.4f} to {stage_gain(1):.3f})")
    if abs(got / want - 1) > 1e-3:
        failures.append("QV gain range")

    for amp in ("qv", "rz"):
        ratio = amplitude(s[f"{amp}_pad_on"][:, 0]) / amplitude(s[f"{amp}_pad_off"][:, 0])
        print(f"{amp} pad: {20 * np.log10(ratio):.4f} dB")
        if abs(20 * np.log10(ratio) + 10) > 0.01:
            failures.append(f"{amp} pad is not -10 dB")

    # Soft limiter: for a steady input x / sqrt(1 + (x / 0.6)^2), never beyond 0.6.
    lim = s["limiter_steady"]
    x, y = lim[3::4, 0].astype(np.float64), lim[3::4, 1].astype(np.float64)
    expect = x / np.sqrt(1 + (x / 0.6) ** 2)
    print("limiter:", ", ".join(f"{a:g} -> {b:.5f}" for a, b in zip(x, y)))
    if np.max(np.abs(y - expect)) > 1e-6 or abs(y[0] - 0.268) > 5e-4 or np.max(np.abs(lim[:, 1])) >= 0.6:
        failures.append("soft limiter figures")

    # Clipper: a steady input gives the clipped 3.32 x (10 gives 15); every
    # output is the mean of the clip between successive values of t and
    # stays within the rails.
    clip = s["clipper_steady"]
    x, y = clip[3::4, 0].astype(np.float64), clip[3::4, 1].astype(np.float64)
    if np.max(np.abs(y - np.clip(np.float32(3.32) * x, -15, 15))) > 1e-5 or y[3] != 15.0:
        failures.append(f"clipper steady values {y}")
    for name in ("clipper_tone", "clipper_crawl"):
        c = s[name]
        t = (np.float32(3.32) * c[:, 0]).astype(np.float64)
        prev = np.concatenate([[0.0], t[:-1]])
        expect = np.array([clip_average(a, b) for a, b in zip(prev, t)])
        err = np.max(np.abs(c[:, 1] - expect))
        print(f"{name}: max |y| {np.max(np.abs(c[:, 1])):.6f}, largest difference from the clip's mean {err:.2e}")
        if err > 2e-4 or np.max(np.abs(c[:, 1])) > 15.0:
            failures.append(f"{name}: clip mean or rails")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
