"""Independent checks of the octave pedals.

- The filter-bank table as compiled: every band's -3 dB edges, its centre
  (geometric centre of the prewarped edges) and unity gain there, the pairing
  of the sections, the three reference rows, the quadrature all-pass and the
  fixed sixth-order low-pass, all from the coefficients with scipy.
- Pitch of rendered tones: the octave-down voices turn 100 Hz into 50 Hz, the
  up voice turns 220 Hz into 440 Hz (FFT peak and autocorrelation).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import optimize, signal

BANK_RATE = 24000.0
RATE = 96000.0

# centre, lower edge, upper edge, all-pass k
BANDS = [
    (61.37, 54.02, 69.71, -0.98393494), (81.55, 73.59, 90.36, -0.9787658),
    (104.00, 95.40, 113.38, -0.9730378), (129.00, 119.69, 139.02, -0.96669424),
    (156.84, 146.77, 167.60, -0.9596736), (187.85, 176.93, 199.44, -0.95190895),
    (222.39, 210.53, 234.90, -0.94332826), (260.87, 247.98, 274.42, -0.93385375),
    (303.73, 289.69, 318.45, -0.923402), (351.49, 336.17, 367.51, -0.91188395),
    (404.70, 387.96, 422.17, -0.8992046), (463.99, 445.65, 483.07, -0.8852635),
    (530.03, 509.94, 550.92, -0.86995476), (603.62, 581.56, 626.51, -0.8531673),
    (685.61, 661.36, 710.74, -0.8347853), (776.96, 750.27, 804.58, -0.8146888),
    (878.73, 849.33, 909.13, -0.7927541), (992.13, 959.70, 1025.62, -0.76885456),
    (1118.46, 1082.67, 1155.41, -0.7428608), (1259.23, 1219.67, 1300.02, -0.7146412),
    (1416.06, 1372.32, 1461.13, -0.6840622), (1590.80, 1542.39, 1640.64, -0.6509875),
    (1785.50, 1731.88, 1840.64, -0.6152772), (2002.42, 1943.01, 2063.47, -0.57678497),
    (2244.11, 2178.23, 2311.74, -0.535355), (2513.41, 2440.31, 2588.36, -0.49081483),
    (2813.46, 2732.31, 2896.55, -0.44296715), (3147.78, 3057.64, 3239.93, -0.39157566),
    (3520.30, 3420.12, 3622.51, -0.3363459), (3935.38, 3823.97, 4048.76, -0.2768969),
    (4397.90, 4273.93, 4523.68, -0.21271999),
]

REFERENCE_ROWS = {
    0: [1.3846325e-05, 1.9965293, -0.9968383, 0.3037018, 1.9971467, -0.9973617],
    15: [0.0005358538, 1.9466629, -0.9897545, 0.09336719, 1.9511819, -0.9902396],
    30: [0.015184489, 0.754187, -0.9543633, 0.06725473, 0.837141, -0.955274],
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def band_response(p, f):
    z1 = np.exp(-2j * np.pi * np.asarray(f, dtype=float) / BANK_RATE)
    a = p[0] * (1 + 2 * z1 + z1 ** 2) / (1 - p[1] * z1 - p[2] * z1 ** 2)
    b = p[3] * (1 - 2 * z1 + z1 ** 2) / (1 - p[4] * z1 - p[5] * z1 ** 2)
    return a * b


def check_table(exe):
    out = subprocess.run([exe, "coefficients"], check=True, capture_output=True, text=True).stdout
    table = np.array([float(v) for v in out.split()], dtype=np.float64)
    check(len(table) == 201, f"table has {len(table)} values, expected 201")
    if len(table) != 201:
        return
    for band, row in REFERENCE_ROWS.items():
        got = np.float32(table[6 * band:6 * band + 6])
        check(np.array_equal(got, np.float32(row)), f"band {band} row {got} differs from the reference {row}")

    for band, (centre, lower, upper, k) in enumerate(BANDS):
        p = table[6 * band:6 * band + 6]
        gain_db = lambda f: 20 * np.log10(abs(band_response(p, f)))
        fl = optimize.brentq(lambda f: gain_db(f) + 3.0103, 1.0, centre)
        fu = optimize.brentq(lambda f: gain_db(f) + 3.0103, centre, BANK_RATE / 2 - 1)
        warp = lambda f: np.tan(np.pi * f / BANK_RATE)
        fc = BANK_RATE / np.pi * np.arctan(np.sqrt(warp(fl) * warp(fu)))
        check(abs(fl - lower) < 0.02, f"band {band}: lower edge {fl:.3f} Hz, table {lower}")
        check(abs(fu - upper) < 0.02, f"band {band}: upper edge {fu:.3f} Hz, table {upper}")
        check(abs(fc - centre) < 0.02, f"band {band}: centre {fc:.3f} Hz, table {centre}")
        check(abs(gain_db(centre)) < 0.01, f"band {band}: gain at the centre {gain_db(centre):.4f} dB")
        # Section A holds the upper pole pair.
        angle = lambda a1, a2: np.angle(np.roots([1, -a1, -a2])).max()
        check(angle(p[1], p[2]) > angle(p[4], p[5]), f"band {band}: section A does not hold the upper poles")
        # The all-pass reaches -90 degrees within 1 % above the centre.
        ap_phase = lambda f: np.angle((k + np.exp(-2j * np.pi * f / BANK_RATE)) /
                                      (1 + k * np.exp(-2j * np.pi * f / BANK_RATE)))
        f90 = optimize.brentq(lambda f: ap_phase(f) + np.pi / 2, 1.0, BANK_RATE / 2 - 1)
        check(centre <= f90 <= 1.01 * centre, f"band {band}: all-pass at -90 degrees at {f90:.2f} Hz")

    lp = table[186:]
    sos = [[lp[5 * s], lp[5 * s + 1], lp[5 * s + 2], 1.0, -lp[5 * s + 3], -lp[5 * s + 4]] for s in range(3)]
    f = np.array([0.0, 7000.0, 14000.0, 15000.0, 20000.0, 24000.0])
    _, h = signal.sosfreqz(sos, worN=f, fs=RATE)
    db = 20 * np.log10(abs(h))
    check(np.all(abs(db[:3]) < 0.1), f"low-pass pass band {db[:3]}")
    check(abs(db[3] + 2.9) < 0.3 and abs(db[4] + 34) < 1 and abs(db[5] + 55) < 1.5, f"low-pass {db[3:]}")
    _, hs = signal.sosfreqz(sos, worN=np.linspace(29400.0, 48000.0, 4000), fs=RATE)
    check(20 * np.log10(abs(hs).max()) < -95.5, f"low-pass stop band {20 * np.log10(abs(hs).max()):.1f} dB")


def pitch(x):
    """FFT peak and autocorrelation period of a steady tone."""
    w = np.hanning(len(x))
    spectrum = abs(np.fft.rfft(x * w, 8 * len(x)))
    freqs = np.fft.rfftfreq(8 * len(x), 1 / RATE)
    peak = freqs[np.argmax(spectrum)]
    x = x - x.mean()
    ac = np.fft.irfft(abs(np.fft.rfft(x, 2 * len(x))) ** 2)[:len(x) // 2]
    lo = int(np.argmax(ac < 0))  # past the central lobe
    lag = lo + int(np.argmax(ac[lo:int(RATE / 30)]))
    return peak, RATE / lag, spectrum, freqs


def level_at(spectrum, freqs, f):
    return spectrum[np.argmin(abs(freqs - f))]


def check_pitch(exe, mode, expected, source):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, mode + ".f32")
        subprocess.run([exe, mode, path], check=True)
        y = np.fromfile(path, dtype="<f4").astype(np.float64)
    check(np.all(np.isfinite(y)), f"{mode}: output not finite")
    steady = y[len(y) // 2:]
    peak, ac_pitch, spectrum, freqs = pitch(steady)
    print(f"{mode}: FFT peak {peak:.2f} Hz, autocorrelation {ac_pitch:.2f} Hz, rms {np.sqrt(np.mean(steady ** 2)):.3f}")
    check(abs(peak - expected) < 0.5, f"{mode}: FFT peak at {peak:.2f} Hz, expected {expected}")
    check(abs(ac_pitch - expected) < 0.02 * expected, f"{mode}: autocorrelation gives {ac_pitch:.2f} Hz")
    if source < expected:  # octave up: the source tone is well below the shifted one
        ratio = level_at(spectrum, freqs, source) / level_at(spectrum, freqs, expected)
        check(20 * np.log10(ratio) < -30, f"{mode}: {source} Hz only {20 * np.log10(ratio):.1f} dB down")


def main():
    exe = os.path.join(sys.argv[1], "acc_octave")
    check_table(exe)
    check_pitch(exe, "subtavo", 50.0, 100.0)
    check_pitch(exe, "deluxe-down", 50.0, 100.0)
    check_pitch(exe, "deluxe-square", 50.0, 100.0)
    check_pitch(exe, "deluxe-up", 440.0, 220.0)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all octave checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
