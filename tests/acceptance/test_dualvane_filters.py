"""The envelope filter's resonant low-passes: peak frequency and height of
each filter at rest, half open and fully open, measured on the rendered
impulse responses (zero-padded FFT, parabolic peak interpolation), against
the stated table; unity gain in the bass. Then the whole pedal: its response
to noise with the envelope held at 0 and at 1 (through the side input),
estimated by cross-spectra, must change by exactly the ratio of the up
filter's two responses, since everything else in the pedal stays linear and
unchanged."""
import os
import subprocess
import sys

import numpy as np
from scipy import signal

RATE = 96000

# filter, envelope: (peak Hz, peak dB or None)
TABLE = {
    ("up", "0"): (154.0, 10.0),
    ("up", "0.5"): (850.0, 22.0),
    ("up", "1"): (2870.0, 22.5),
    ("down", "0"): (2870.0, None),
    ("down", "0.5"): (890.0, None),
    ("down", "1"): (370.0, 16.4),
}


def response(h, nfft=1 << 20):
    spectrum = np.fft.rfft(h, nfft)
    return np.fft.rfftfreq(nfft, 1 / RATE), spectrum


def peak(h):
    freq, spectrum = response(h)
    db = 20 * np.log10(np.abs(spectrum) + 1e-300)
    i = int(np.argmax(db[1:])) + 1
    a, b, c = db[i - 1], db[i], db[i + 1]
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    return freq[i] + shift * (freq[1] - freq[0]), b - 0.25 * (a - c) * shift


def main(folder):
    subprocess.run([os.path.join(folder, "acc_dualvane_filters"), folder], check=True, capture_output=True)
    failures = []
    stage = {}
    for (name, env), (f_expected, db_expected) in TABLE.items():
        h = np.fromfile(os.path.join(folder, f"dualvane_{name}_{env}.f64"))
        stage[(name, env)] = h
        f_peak, db_peak = peak(h)
        bass = 20 * np.log10(abs(np.sum(h)))  # gain at 0 Hz
        print(f"{name} filter, E = {env}: peak {f_peak:7.1f} Hz {db_peak:+.2f} dB, 0 Hz {bass:+.4f} dB")
        if abs(f_peak / f_expected - 1) > 0.04:
            failures.append(f"{name} E={env}: peak at {f_peak:.1f} Hz, stated near {f_expected}")
        if db_expected is not None and abs(db_peak - db_expected) > 0.6:
            failures.append(f"{name} E={env}: peak {db_peak:.2f} dB, stated {db_expected}")
        if db_peak < 9.0:
            failures.append(f"{name} E={env}: no resonance ({db_peak:.2f} dB)")
        if abs(bass) > 0.01:
            failures.append(f"{name} E={env}: gain at 0 Hz {bass:.4f} dB, not unity")

    # The up filter moves up and the down filter moves down as E rises.
    ups = [peak(stage[("up", e)])[0] for e in ("0", "0.5", "1")]
    downs = [peak(stage[("down", e)])[0] for e in ("0", "0.5", "1")]
    if not (ups[0] < ups[1] < ups[2] and downs[0] > downs[1] > downs[2]):
        failures.append(f"filters do not sweep in opposite directions: {ups} {downs}")

    # Whole pedal, Blend 1: closed (E = 0) and fully open (E = 1).
    cols = np.fromfile(os.path.join(folder, "dualvane_pedal.f32"), dtype=np.float32).astype(float).reshape(-1, 3)
    x, y0, y1 = cols[:, 0], cols[:, 1], cols[:, 2]
    f, pxx = signal.welch(x, RATE, nperseg=32768)
    _, p0 = signal.csd(x, y0, RATE, nperseg=32768)
    _, p1 = signal.csd(x, y1, RATE, nperseg=32768)
    measured = 20 * np.log10(np.abs(p1 / p0))
    fs_, h0 = response(stage[("up", "0")], 32768)
    _, h1 = response(stage[("up", "1")], 32768)
    expected = 20 * np.log10(np.abs(h1 / h0))
    band = (f >= 100) & (f <= 6000)
    worst = np.max(np.abs(measured[band] - expected[band]))
    if "-v" in sys.argv:
        for fr, m, e in zip(f[band][::8], measured[band][::8], expected[band][::8]):
            print(f"{fr:8.1f} {m:8.3f} {e:8.3f}")
    i = np.argmax(measured[band])
    print(f"pedal: opening the envelope lifts {f[band][i]:.0f} Hz by {measured[band][i]:.2f} dB; "
          f"largest deviation from the stage ratio 100 Hz..6 kHz {worst:.3f} dB")
    if worst > 0.5:
        failures.append(f"pedal response change differs from the up filter's by {worst:.3f} dB")

    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
