"""Phaser: input band-pass corners from its rendered impulse response, and LFO
periods at Rate 0 and 1 from the amplitude modulation of a rendered tone."""
import os
import sys

import numpy as np

import render_support
from render_support import check, failures
from scipy import signal

FS = 96000.0
BIN = os.path.join(sys.argv[1], "acc_orbisel")


def render(*args):
    return render_support.render(BIN, *args)


# Band-pass: magnitude from the FFT of the impulse response.
h = render("bandpass")
H = np.fft.rfft(h)
freqs = np.fft.rfftfreq(len(h), 1.0 / FS)
mag_db = 20 * np.log10(np.maximum(np.abs(H), 1e-30))


def db_at(f):
    return float(np.interp(f, freqs, mag_db))


print("band-pass: %.2f dB at 16 Hz, %.3f dB at 100 Hz, %.3f dB at 30 kHz, DC gain %.2e"
      % (db_at(16), db_at(100), db_at(30000), abs(H[0])))
check(abs(db_at(16) + 3.0) < 0.35, "band-pass is -3 dB at 16 Hz")
band = (freqs >= 100) & (freqs <= 30000)
check(np.max(np.abs(mag_db[band])) < 0.15, "band-pass within 0.15 dB of unity from 100 Hz to 30 kHz")
check(abs(H[0]) < 1e-4, "band-pass blocks 0 Hz")


def lfo_period(rate, seconds, skip):
    y = render("tone", rate, seconds)[int(skip * FS):]
    env = np.abs(signal.hilbert(y))
    hop = 48  # 2 kHz envelope rate
    env = env[: len(env) // hop * hop].reshape(-1, hop).mean(axis=1)
    env -= env.mean()
    n = len(env)
    spec = np.fft.rfft(env, 2 * n)
    acf = np.fft.irfft(np.abs(spec) ** 2)[:n]
    acf /= acf[0]
    neg = np.argmax(acf < 0)
    k = neg + int(np.argmax(acf[neg: n // 2]))
    a, b, c = acf[k - 1], acf[k], acf[k + 1]
    k = k + 0.5 * (a - c) / (a - 2 * b + c)
    return k * hop / FS


for rate, expected, seconds, skip in [(0.0, 1 / 0.163, 40.0, 8.0), (1.0, 1 / (14.537 + 0.163), 4.0, 0.5)]:
    period = lfo_period(rate, seconds, skip)
    print("Rate %.0f: LFO period %.4f s (expected %.4f s)" % (rate, period, expected))
    check(abs(period / expected - 1) < 0.02, "LFO period at Rate %.0f" % rate)

if failures:
    sys.exit(1)
