"""Every factory preset plays the reference bass clip at about the same
loudness: integrated loudness (EBU R 128, measured with libebur128) within
+-2 LU of the bank's median. The bank is read from the source tree through
the processor, the way the program loads it.

Usage: test_core_factory_loudness.py <folder of acc_core_factory_presets> [preset root]
Prints each preset's loudness and its distance from the median; a preset's
`level` in tools/factory_presets/table.py moves its loudness by as many LU
(make_presets.py --calibrate sets them).
"""
import ctypes
import os
import subprocess
import sys
import tempfile

import numpy as np

from render_support import check, failures

RATE = 48000
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ROOT = os.path.join(HERE, "..", "..", "data", "Presets")
TOLERANCE_LU = 2.0


def reference_clip():
    """About 12 s of a plucked bass DI: a riff over E1 to G2 at changing
    strength, a few slapped notes, short rests. Peaks near -8 dBFS.
    Fixed seed: the same clip on every run."""
    rng = np.random.default_rng(20261216)
    midi = [28, 28, 40, 28, 31, 33, 35, 36, 33, 33, 45, 33, 31, 28, 26, 28,
            38, 38, 43, 38, 36, 33, 31, 33, 28, 40, 28, 40, 31, 43, 33, 45]
    strength = [0.9, 0.6, 0.8, 0.7, 0.9, 0.8, 0.7, 1.0, 0.9, 0.6, 0.8, 0.7, 0.6, 0.9, 0.7, 1.0,
                0.8, 0.5, 0.9, 0.7, 0.8, 0.6, 0.9, 1.0, 1.0, 0.9, 1.0, 0.9, 1.0, 0.9, 1.0, 1.0]
    slap = [i >= 24 for i in range(len(midi))]
    beat = 0.34
    frames = int(round(beat * len(midi) * RATE / 128 + 6 * RATE / 128)) * 128
    clip = np.zeros(frames)
    t0 = 0.25
    for i, (note, s, slapped) in enumerate(zip(midi, strength, slap)):
        f0 = 440.0 * 2.0 ** ((note - 69) / 12.0)
        length = beat * (0.55 if i % 4 == 3 else 0.95)
        n = int(length * RATE)
        t = np.arange(n) / RATE
        tone = np.zeros(n)
        for h in range(1, 40):
            fh = f0 * h * np.sqrt(1.0 + 0.0004 * h * h)  # stiff string
            if fh > 9000.0:
                break
            pluck = np.sin(np.pi * h * 0.22) / h ** (0.9 if slapped else 1.3)
            decay = 1.2 + 0.9 * h * (0.5 if slapped else 1.0)
            tone += pluck * np.exp(-decay * t) * np.sin(2 * np.pi * fh * t + rng.uniform(0, 2 * np.pi))
        release = np.minimum(1.0, (n - np.arange(n)) / (0.01 * RATE))
        attack = np.minimum(1.0, np.arange(n) / (0.002 * RATE))
        noise = rng.standard_normal(n) * np.exp(-t / 0.004) * (0.35 if slapped else 0.08)
        start = int((t0 + i * beat) * RATE)
        clip[start:start + n] += s * (tone * attack * release + noise)
    # A held low note that rings out.
    n = int(2.5 * RATE)
    t = np.arange(n) / RATE
    held = sum(np.sin(np.pi * h * 0.22) / h ** 1.3 * np.exp(-(0.6 + 0.5 * h) * t) *
               np.sin(2 * np.pi * 41.2 * h * t) for h in range(1, 30))
    start = int((t0 + len(midi) * beat + 0.3) * RATE)
    clip[start:start + n] += 0.9 * held * np.minimum(1.0, np.arange(n) / (0.002 * RATE))
    clip *= 0.4 / np.max(np.abs(clip))
    return clip.astype(np.float32)


class Meter:
    """Integrated loudness through libebur128 (Debian's libebur128-1)."""
    MODE_I = 1 << 2 | 1 << 0  # EBUR128_MODE_I (includes EBUR128_MODE_M)

    def __init__(self):
        self.lib = ctypes.CDLL("libebur128.so.1")
        self.lib.ebur128_init.restype = ctypes.c_void_p
        self.lib.ebur128_init.argtypes = [ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.ebur128_add_frames_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_size_t]
        self.lib.ebur128_loudness_global.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_double)]
        self.lib.ebur128_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]

    def integrated(self, interleaved, channels):
        state = ctypes.c_void_p(self.lib.ebur128_init(channels, RATE, self.MODE_I))
        if not state:
            raise RuntimeError("ebur128_init failed")
        try:
            data = np.ascontiguousarray(interleaved, dtype=np.float32)
            frames = data.size // channels
            if self.lib.ebur128_add_frames_float(state, data.ctypes.data_as(ctypes.POINTER(ctypes.c_float)), frames):
                raise RuntimeError("ebur128_add_frames_float failed")
            out = ctypes.c_double()
            if self.lib.ebur128_loudness_global(state, ctypes.byref(out)):
                raise RuntimeError("ebur128_loudness_global failed")
            return out.value
        finally:
            self.lib.ebur128_destroy(ctypes.byref(state))


def measure_bank(renderer, root, meter=None):
    """Renders the clip through every preset under root; gives (name, integrated
    loudness, peak) per preset in library order and whether every preset loaded."""
    meter = meter or Meter()
    with tempfile.TemporaryDirectory() as work:
        clip_path = os.path.join(work, "clip.f32")
        reference_clip().tofile(clip_path)
        listing = subprocess.run([renderer, root, clip_path, work], capture_output=True, text=True)
        sys.stderr.write(listing.stderr)
        results = []
        for line in listing.stdout.splitlines():
            number, name = line.split("\t", 1)
            out = np.fromfile(os.path.join(work, f"{number}.f32"), dtype="<f4")
            if np.all(np.isfinite(out)):
                results.append((name, meter.integrated(out, 2), float(np.max(np.abs(out)))))
            else:
                results.append((name, float("nan"), float("inf")))
    return results, listing.returncode == 0


def main():
    renderer = os.path.join(sys.argv[1], "acc_core_factory_presets")
    root = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_ROOT
    meter = Meter()

    # The meter itself: a 997 Hz sine peaking at -20 dBFS in both channels reads -20 LUFS.
    t = np.arange(10 * RATE) / RATE
    tone = (0.1 * np.sin(2 * np.pi * 997 * t)).astype(np.float32)
    calibration = meter.integrated(np.repeat(tone, 2), 2)
    check(abs(calibration + 20.0) < 0.1, f"meter reads a -20 dBFS stereo sine as {calibration:.2f} LUFS")

    clip = reference_clip()
    print(f"reference clip: {clip.size / RATE:.1f} s, peak {20 * np.log10(np.max(np.abs(clip))):.1f} dBFS, "
          f"{meter.integrated(clip, 1):.1f} LUFS (mono)")
    results, loaded = measure_bank(renderer, root, meter)
    check(loaded, "every preset loads and renders")
    check(len(results) >= 40, f"{len(results)} presets rendered (at least 40)")

    loudness = np.array([r[1] for r in results])
    median = float(np.median(loudness))
    print(f"bank median {median:.2f} LUFS")
    for name, lufs, peak in results:
        print(f"  {name:24s} {lufs:7.2f} LUFS  {lufs - median:+5.2f} LU  peak {20 * np.log10(max(peak, 1e-9)):6.1f} dBFS")
        check(np.isfinite(lufs) and abs(lufs - median) <= TOLERANCE_LU,
              f"{name}: {lufs - median:+.2f} LU from the median")
        check(peak < 1.0, f"{name}: peak below full scale")
    print(f"largest distance from the median: {float(np.max(np.abs(loudness - median))):.2f} LU")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
