"""Phaser: input band-pass corners from its rendered impulse response, LFO
periods at Rate 0 and 1 from the amplitude modulation of a rendered tone, and
the whole pedal (light-dependent resistor law, the four all-pass stages, the
Color feedback, output scale and limits) against a frame-by-frame rendition
of its circuit equations in double precision."""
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



def phaser(x, rate, color):
    """The pedal from its equations. The LFO phase is kept in single
    precision, as the pedal keeps it, so both switch the square wave on the
    same frame."""
    f32 = np.float32
    T = 1.0 / FS
    A = 1.0 / ((200206.59 + 10010000 * T) * T + 0.132)
    b0, b2 = 200000 * T * A, -200000 * T * A
    a1, a2 = A * (20020000 * T * T - 0.264), A * (T * (10010000 * T - 200206.59) + 0.132)
    gC = 9.4e-8 * FS
    c1 = np.exp(-314.15927 * T)
    hr = 2 ** (0.30837 * 13 ** rate - 0.30837) / 12 - 1 / 12
    increment = f32((14.537 * hr + 0.163) * T)
    c2 = np.exp((-87.022118 * hr - 0.94247788) * T)
    cF = 1.0 / (36000 - 25000 * color)
    z1 = z2 = s1 = s2 = s3 = s4 = m1 = m2 = 0.0
    phase = f32(0)
    y = np.empty(len(x))
    for i, xi in enumerate(x):
        v = b0 * xi + z1
        z1 = z2 - a1 * v
        z2 = b2 * xi - a2 * v
        p = phase
        phase = f32(p + increment)
        if phase >= 1:
            phase = f32(phase - f32(1))
        square = 1.0 if p >= 0.5 else 0.0
        m1 = square + c1 * (m1 - square)
        m2 = m1 + c2 * (m2 - m1)
        h = min(max(1.1 * m2 - 0.055, 0.0), 1.0)
        G = 1.0 / (499.4471 * 200 ** h + 1322.7024) + 5e-5
        u = 1.0 / (G + gC)
        Gu, m = G * u, (gC - G) * u
        st1 = m * v - 2 * u * s1
        st2 = m * st1 - 2 * u * s2
        f = (0.0001 * st2 + u * cF * (gC * st1 + 2 * (m * s3 + s4) - s2)) / (m * m * cF + 0.0001)
        f = min(max(f, -4.5), 4.5)
        st3 = m * f - 2 * u * s3
        st4 = m * st3 - 2 * u * s4
        s1, s2, s3, s4 = (2 * gC * (u * s1 + Gu * v) - s1, 2 * gC * (u * s2 + Gu * st1) - s2,
                          2 * gC * (u * s3 + Gu * f) - s3, 2 * gC * (u * s4 + Gu * st3) - s4)
        y[i] = min(max(-0.706383 * (v + st4), -4.5), 4.5)
    return y


for rate, color, peak in [(1.0, 0.0, 0.5), (1.0, 1.0, 0.5), (0.5, 0.5, 0.5), (1.0, 1.0, 8.0)]:
    xy = render("sweep", rate, color, peak, 0.3).reshape(-1, 2)
    want = phaser(xy[:, 0], rate, color)
    err = np.max(np.abs(xy[:, 1] - want)) / np.max(np.abs(want))
    print("Rate %.1f, Color %.1f, peak %.1f: largest difference %.2e of the peak (%.3f)"
          % (rate, color, peak, err, np.max(np.abs(want))))
    check(err < 1e-3, "phaser follows its circuit at Rate %.1f, Color %.1f, peak %.1f" % (rate, color, peak))
    if peak > 4.5:
        check(np.max(np.abs(xy[:, 1])) == np.float32(4.5), "phaser output limited to 4.5")

if failures:
    sys.exit(1)
