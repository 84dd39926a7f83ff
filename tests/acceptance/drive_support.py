"""Shared helpers of the drive pedal checks: run a render program into a
temporary folder, read its float arrays, and measure responses."""

import atexit
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

FS = 96000.0


class Rendered:
    def __init__(self, program):
        self.dir = tempfile.mkdtemp(prefix="acc_")
        atexit.register(shutil.rmtree, self.dir, True)
        exe = os.path.join(sys.argv[1], program)
        subprocess.run([exe, self.dir], check=True)

    def __call__(self, name):
        return np.fromfile(os.path.join(self.dir, name + ".f32"), dtype=np.float32).astype(np.float64)


def response(h, f, scale=1.0):
    """Complex frequency response at f (Hz) of the impulse response h."""
    n = np.arange(len(h))
    return np.sum(h * np.exp(-2j * np.pi * f * n / FS)) / scale


def db(x):
    return 20.0 * np.log10(np.abs(x))


def thd(y, f0):
    """Total harmonic distortion of the last whole second of y (f0 in whole Hz):
    root-sum-square of harmonics 2..40 over the fundamental."""
    seg = y[-int(FS):] * np.hanning(int(FS))
    mag = np.abs(np.fft.rfft(seg))
    def amp(k):
        b = int(k * f0)
        return np.sqrt(np.sum(mag[b - 2:b + 3] ** 2))
    return np.sqrt(sum(amp(k) ** 2 for k in range(2, 41))) / amp(1)


def rms(y):
    return float(np.sqrt(np.mean(y[-int(FS):] ** 2)))


class Checks:
    def __init__(self):
        self.failures = []

    def near(self, what, value, expected, tol):
        ok = abs(value - expected) <= tol
        print(f"{'ok  ' if ok else 'FAIL'} {what}: {value:.5g} (expected {expected:.5g} +- {tol:g})")
        if not ok:
            self.failures.append(what)

    def true(self, what, cond, detail=""):
        print(f"{'ok  ' if cond else 'FAIL'} {what} {detail}")
        if not cond:
            self.failures.append(what)

    def silent(self, what, tail):
        """Silence as heard: no AC content left (below -120 dB) and at most a
        -80 dB DC residue. A single-precision DC blocker fed the constant that
        a network gives for a silent input settles at a rounding floor of about
        1e-4 of that constant instead of at exactly 0."""
        ac, dc = float(np.std(tail)), float(abs(np.mean(tail)))
        self.true(what, ac < 1e-6 and dc < 1e-4, f"(AC {ac:.1e}, DC {dc:.1e})")

    def finish(self):
        if self.failures:
            print("failed:", ", ".join(self.failures))
            sys.exit(1)
        print("all checks passed")


def input_low_pass(x):
    """The fixed fourth-order 22 kHz input low-pass of the drive pedals, from
    its two published sections."""
    from scipy.signal import lfilter
    for b0, b1, a1n, a2n in ((0.226901069, 0.453802139, 0.136250362, -0.0438546203),
                             (0.315161586, 0.630323172, 0.189249367, -0.44989574)):
        x = lfilter([b0, b1, b0], [1.0, -a1n, -a2n], x)
    return x


def dc_blocker(x, corner=7.0):
    """Bilinear one-pole high-pass with the given corner."""
    from scipy.signal import lfilter
    w = 2.0 * np.pi * corner / FS
    p = np.cos(w) / (1.0 + np.sin(w))
    k = 0.5 * p + 0.5
    return lfilter([k, -k], [1.0, -p], x)


def fundamental(y, f0):
    """Amplitude of the whole-hertz component f0 over the last whole second."""
    seg = y[-int(FS):]
    n = np.arange(len(seg))
    return 2.0 * abs(np.sum(seg * np.exp(-2j * np.pi * f0 * n / FS))) / len(seg)
