"""Chorus: filter figures from rendered impulse responses, mixer gains, the
compander's unity gain, LFO periods, clock range and the delay line's delay,
each measured here independently of the renderer."""
import os
import sys

import numpy as np

import render_support
from render_support import check, failures

FS = 96000.0
BIN = os.path.join(sys.argv[1], "acc_swirlodon")


def render(*args):
    return render_support.render(BIN, *args)


def response(h):
    H = np.fft.rfft(h)
    return np.fft.rfftfreq(len(h), 1.0 / FS), H


def db_at(freqs, H, f):
    return float(np.interp(f, freqs, 20 * np.log10(np.maximum(np.abs(H), 1e-30))))


def sine_amplitude(y, freq, start):
    """Least-squares amplitude of a sine of known frequency over y[start:]."""
    t = np.arange(start, len(y)) / FS
    A = np.column_stack([np.sin(2 * np.pi * freq * t), np.cos(2 * np.pi * freq * t), np.ones_like(t)])
    coef, *_ = np.linalg.lstsq(A, y[start:], rcond=None)
    return float(np.hypot(coef[0], coef[1]))


# Stages A and B: unity at 0 Hz and the stated attenuations.
for stage, points in [("stageA", [(5000, -3.4), (12000, -18.9)]), ("stageB", [(3000, -3.2), (12000, -20.3)])]:
    freqs, H = response(render(stage))
    check(abs(abs(H[0]) - 1) < 1e-3, "%s has unity gain at 0 Hz (%.5f)" % (stage, abs(H[0])))
    for f, expected in points:
        got = db_at(freqs, H, f)
        check(abs(got - expected) < 0.15, "%s at %d Hz: %.2f dB (stated %.1f dB)" % (stage, f, got, expected))

# Output filter stage: inverting, gain -200000/47000 at 0 Hz.
freqs, H = response(render("output"))
check(abs(H[0].real + 200000 / 47000) < 2e-3 and abs(H[0].imag) < 1e-6,
      "output stage gain at 0 Hz %.4f (stated -4.2553)" % H[0].real)

# Output coupling: first-order high-pass with a corner of about 0.72 Hz.
freqs, H = response(render("coupling"))
g = np.abs(H)
corner = float(np.interp(1 / np.sqrt(2), g[1:200], freqs[1:200]))
check(abs(corner - 0.72) < 0.03 and abs(g[-1] - 1) < 1e-3, "coupling corner %.3f Hz (stated about 0.72 Hz)" % corner)

# Mixer at 1 kHz.
for ratio, dry_gain, wet_gain in [(0.5, 0.374, 0.374), (0.0, 0.437, 0.168), (1.0, 0.168, 0.437)]:
    d = sine_amplitude(render("mixer", ratio, "dry"), 1000.0, 48000)
    w = sine_amplitude(render("mixer", ratio, "wet"), 1000.0, 48000)
    check(abs(d - dry_gain) < 0.004 and abs(w - wet_gain) < 0.004,
          "mixer at Ratio %.1f: dry %.4f wet %.4f (stated %.3f, %.3f)" % (ratio, d, w, dry_gain, wet_gain))

# Compressor followed by the expander: unity within 0.1 % for settled sines.
for peak in [0.01, 0.03, 0.1, 0.3, 1.0, 3.0]:
    y = render("compander", peak).reshape(-1, 2)
    comp = sine_amplitude(y[:, 0], 1000.0, 2 * 96000) / peak
    total = sine_amplitude(y[:, 1], 1000.0, 2 * 96000) / peak
    print("   peak %.2f: compressor gain %.4f, compressor+expander %.5f" % (peak, comp, total))
    check(abs(total - 1) < 1e-3, "compander unity within 0.1 %% at peak %.2f" % peak)
    if peak == 0.01:
        check(abs(comp - 0.229) < 0.002, "compressor gain about 0.229 at 0.01")
    if peak == 3.0:
        check(abs(comp - 0.203) < 0.002, "compressor gain about 0.203 at 3")


def period_of(x, skip):
    """Mean period from upward crossings of the mean, after skip seconds."""
    x = x[int(skip * FS):]
    x = x - 0.5 * (x.max() + x.min())
    idx = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    frac = idx + x[idx] / (x[idx] - x[idx + 1])
    return float(np.mean(np.diff(frac))) / FS


# LFO periods and clock range.
for speed, stated, seconds in [(0.0, 2.42, 16.0), (0.5, 0.198, 3.0), (1.0, 0.122, 2.0)]:
    k = render("clock", speed, 1.0, 1.0, seconds)
    p = period_of(k, seconds / 3)
    check(abs(p / stated - 1) < 0.03, "LFO period at Speed %.1f: %.4f s (stated about %.3f s)" % (speed, p, stated))
for width, constant in [(0.0, 190000.0), (1.0, 105000.0)]:
    k = render("clock", 0.5, width, 0.0, 0.5)
    check(np.all(np.abs(k - constant) < 0.5), "Intensity 0, Width %.0f: constant clock %.1f Hz" % (width, k.mean()))
for width in [0.0, 0.5, 1.0]:
    k = render("clock", 1.0, width, 1.0, 2.0)
    lo, hi = k.min(), k.max()
    check(10.0 <= lo and hi <= 200000.0 and hi - lo > 1000.0,
          "Intensity 1, Width %.1f: clock swings %.0f to %.0f Hz within 10 Hz..200 kHz" % (width, lo, hi))

# Delay line: 511 clock ticks, measured by cross-correlation.
for clock in [50000.0, 100000.0, 200000.0]:
    y = render("bbd", clock).reshape(-1, 2)
    x, d = y[:, 0] - y[:, 0].mean(), y[:, 1] - y[:, 1].mean()
    n = len(x)
    c = np.fft.irfft(np.conj(np.fft.rfft(x, 2 * n)) * np.fft.rfft(d, 2 * n))[: n // 2]
    k = int(np.argmax(c))
    k = k + 0.5 * (c[k - 1] - c[k + 1]) / (c[k - 1] - 2 * c[k] + c[k + 1])
    # 511 ticks in the cells, plus what the two interpolators add: up to one
    # tick each and the one frame by which the input history trails.
    ticks = 511 * FS / clock
    extra = k - ticks
    check(0.0 <= extra <= 2 * FS / clock + 1.2,
          "delay at %.0f kHz clock: %.2f frames = 511 ticks (%.2f) + %.2f" % (clock / 1000, k, ticks, extra))

# Whole pedal: a chorused tone, finite and of sensible level.
y = render("pedal", 2.0)
check(np.all(np.isfinite(y)) and 0.05 < np.sqrt(np.mean(y[96000:] ** 2)) < 5,
      "pedal output finite, RMS %.3f for a 0.3 peak input" % np.sqrt(np.mean(y[96000:] ** 2)))

if failures:
    sys.exit(1)
