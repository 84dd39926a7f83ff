"""Tuner accuracy in cents over the bass range (open B 30.87 Hz to 400 Hz) for
sines and plucked-string-like tones, against the known frequency and, where
Debian's aubio-tools is installed, against aubio's pitch of the same signal;
silence and faint input read no pitch; a decaying note holds its pitch until
it fades below the gate."""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

FS = 96000
BIN = os.path.join(sys.argv[1], "acc_tuner")
TMP = tempfile.mkdtemp()
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def read_tuner(x, n_internal, block):
    src, dst = os.path.join(TMP, "in.f32"), os.path.join(TMP, "out.f32")
    x.astype("<f4").tofile(src)
    subprocess.run([BIN, str(n_internal), str(block), src, dst], check=True)
    r = np.fromfile(dst, dtype="<f4").astype(np.float64)
    t = (np.arange(len(r)) + 1) * block / FS  # time at the end of each block
    return t, r


def cents(measured, true):
    return 1200 * np.log2(measured / true)


def sine(f, seconds, peak=0.5):
    t = np.arange(int(seconds * FS)) / FS
    return peak * np.sin(2 * np.pi * f * t + 0.3)


def pluck(f, seconds, peak=0.8, decay=1.5):
    """Harmonic tone: partials 1..12 falling as 1/h, the upper ones decaying faster."""
    t = np.arange(int(seconds * FS)) / FS
    x = np.zeros_like(t)
    for h in range(1, 13):
        if h * f > 0.45 * FS / 4:  # keep it within the tuner's decimated band
            break
        x += np.sin(2 * np.pi * h * f * t + 0.7 * h) / h * np.exp(-t * decay * (1 + 0.4 * (h - 1)))
    x *= np.minimum(t / 0.002, 1.0)  # 2 ms attack
    return peak * x / np.max(np.abs(x))


def weak_fundamental(f, seconds, peak=0.8):
    """A bass pickup's note: the fundamental well below the second harmonic."""
    t = np.arange(int(seconds * FS)) / FS
    x = np.zeros_like(t)
    for h, a in enumerate([0.15, 1.0, 0.7, 0.5, 0.4, 0.3, 0.25, 0.2], 1):
        x += a * np.sin(2 * np.pi * h * f * t + 0.9 * h) * np.exp(-t * (1 + 0.3 * (h - 1)))
    x *= np.minimum(t / 0.002, 1.0)
    return peak * x / np.max(np.abs(x))


notes = 30.87 * 2.0 ** (np.arange(0, 45) / 12.0)  # B0 .. G4
notes = np.append(notes, 400.0)

# Internal blocks of 1024 (48 kHz device, 512 frames) and 2048 (single window).
def bias_bound(f):
    """Largest error of a parabola fitted to three points of a V-shaped dip:
    0.09 of a lag at the 24 kHz tuner rate, plus 0.3 cents for the rest."""
    period = 24000.0 / f
    return 1200 * np.log2(1 + 0.09 / period) + 0.3


# Every semitone at N = 1024, every third one in single-window mode.
for n_internal, step in ((1024, 1), (2048, 3)):
    # A decaying tone's difference curve no longer dips to 0 at the period and
    # leans toward shorter lags; allow it one cent more.
    kinds = [("sine", sine, (0.5, 2.0), 0.0), ("pluck", pluck, (0.4, 1.2), 1.0)]
    if n_internal == 1024:
        kinds.append(("weak-fundamental tone", weak_fundamental, (0.4, 1.2), 1.0))
    for kind, make, window, slack in kinds:
        worst = (0.0, 0.0)
        low = 0.0
        beyond = []
        for f in notes[::step]:
            t, r = read_tuner(make(f, 2.0), n_internal, n_internal)
            sel = (t >= window[0]) & (t <= window[1])
            if np.any(r[sel] <= 0):
                check(False, "N %d %s %.2f Hz: no pitch while the note sounds" % (n_internal, kind, f))
                continue
            e = np.max(np.abs(cents(r[sel], f)))
            if e > worst[0]:
                worst = (e, f)
            if f < 100:
                low = max(low, e)
            if e > bias_bound(f) + slack:
                beyond.append("%.2f Hz: %.2f" % (f, e))
        print("   N %d, %s: worst error %.3f cents (at %.2f Hz); below 100 Hz %.3f cents"
              % (n_internal, kind, worst[0], worst[1], low))
        check(not beyond, "N %d %ss within the interpolation bound + %.0f (%.2f cents at 400 Hz, %.2f at 100 Hz) %s"
              % (n_internal, kind, slack, bias_bound(400) + slack, bias_bound(100) + slack, " ".join(beyond)))

# A steady 110 Hz sine at N = 1024: close to 110 Hz from the third update on.
t, r = read_tuner(sine(110.0, 1.0), 1024, 1024)
first = np.argmax(r > 0)
check(np.all(np.abs(cents(r[first:], 110.0)) < 1),
      "110 Hz sine reads %.3f Hz from the first shown value on" % r[-1])

# Silence and faint input read no pitch.
for label, x in (("silence", np.zeros(FS * 2)),
                 ("-90 dB noise", 3e-5 * np.random.default_rng(1).standard_normal(FS * 2)),
                 ("-60 dB 50 Hz hum", sine(50.0, 2.0, 1e-3))):
    for n_internal in (1024, 2048):
        t, r = read_tuner(x, n_internal, n_internal)
        check(np.all(r == 0), "%s reads no pitch (N %d)" % (label, n_internal))

# A decaying note holds its pitch until it falls below the gate, then shows nothing.
for f in (41.2, 98.0, 392.0):
    t = np.arange(FS * 8) / FS
    x = pluck(f, 8.0, peak=0.5, decay=1.0)
    tt, r = read_tuner(x, 1024, 1024)
    shown = r > 0
    last = np.nonzero(shown)[0][-1]
    first = np.argmax(shown)
    held = shown[first:last + 1].all()
    settled = np.argmax(tt >= 0.3)  # past the attack
    err = np.max(np.abs(cents(r[settled:last + 1], f)))
    check(held and err < bias_bound(f) + 1.0 and last < len(r) - 10,
          "decaying %.1f Hz: shown %.2f s to %.2f s without a gap, within %.3f cents, then no pitch"
          % (f, tt[first], tt[last], err))

# Long device blocks: a block longer than the tuner's window loses nothing, so
# the readings match those of small blocks.
x = pluck(55.0, 3.0)
t1, r1 = read_tuner(x, 16384, 16384)
t2, r2 = read_tuner(x, 16384, 1024)
r2_at = np.interp(t1, t2, r2)
check(abs(cents(r1[-1], 55.0)) < 1 and abs(r1[-1] - r2[-1]) < 1e-4,
      "blocks of 16384 read %.3f Hz, blocks of 1024 %.3f Hz" % (r1[-1], r2[-1]))

# Second reference: aubio's YIN on the same signals.
aubio = shutil.which("aubiopitch")
if aubio is None:
    print("skip aubio comparison: aubio-tools is not installed")
else:
    worst = (0.0, 0.0)
    for f in notes[::3]:
        x = pluck(f, 2.0)
        path = os.path.join(TMP, "note.wav")
        wavfile.write(path, FS, x.astype(np.float32))
        out = subprocess.run([aubio, "-i", path, "-p", "yin", "-B", "8192", "-H", "1024", "-u", "Hz"],
                             check=True, capture_output=True, text=True).stdout.split()
        ap = np.array(out, dtype=float).reshape(-1, 2)
        sel = (ap[:, 0] >= 0.4) & (ap[:, 0] <= 1.2) & (ap[:, 1] > 0)
        ref = float(np.median(ap[sel, 1]))
        t, r = read_tuner(x, 1024, 1024)
        ours = float(np.median(r[(t >= 0.4) & (t <= 1.2)]))
        e = abs(cents(ours, ref))
        if e > worst[0]:
            worst = (e, f)
    print("   aubio (yin) against the tuner: worst difference %.3f cents (at %.2f Hz)" % worst)
    check(worst[0] < 5.0, "tuner agrees with aubio within 5 cents")

shutil.rmtree(TMP)
if failures:
    sys.exit(1)
