"""Tone-control sections: rendered impulse responses against an independent
double-precision model of each network, plus the figures the sections are
known for (volume law, mirror-image mid boost/cut, bass and treble ranges)."""
import os
import subprocess
import sys

import numpy as np

FS = 96000.0
FREQS = np.geomspace(20.0, 20000.0, 120)


def mid_model(RA, RB, C0, C1, p, q):
    k0, k1 = C0 * FS, C1 * FS
    Ga = 1 / (RA - RB * p)
    G1 = 1 / (99998 * q + 1)
    Gb = 1 / (99999 - 99998 * q)
    S = G1 + Gb
    D = Ga * (2 * k1 * G1 + k0 * (S + k1)) + k0 * k1 * S + (S + k1) * Ga ** 2
    N1 = Ga * (2 * k1 * Gb + k0 * (S + k1)) + k0 * k1 * S + (S + k1) * Ga ** 2
    N3 = 2 * (k1 * (S + Ga) + S * Ga)
    ax, a1, a2 = -N1 / D, N3 / D, -2 * S * Ga / D
    bx = (G1 - Gb) * Ga / N3
    by, b2 = -bx, 2 * (S + Ga) / N3
    # states s1, s2; output u = ax x + a1 s1 + a2 s2 (below the rails)
    C = np.array([a1, a2])
    A = np.array([[k0 * a1 - 1, k0 * a2], [2 * k1 * by * a1, 2 * k1 * (by * a2 + b2) - 1]])
    B = np.array([k0 * (ax + 1), 2 * k1 * (by * ax + bx)])
    return A, B, C, ax


def stack_model(C0, C1, C2, p, q):
    k0, k1, k2 = C0 * FS, C1 * FS, C2 * FS
    P, Q = 0.985 * p, 0.985 * q
    u, v = P * (1 - P), Q * (1 - Q)
    Ar = 110000 - 100000 * Q
    H = Ar + 1e9 * k0
    B = 2e9 + 1e10 * v + 1e9 * Q
    Cc = 3.5e9 + 1e10 * v
    E = 5e13 + 2e14 * v
    G = Cc + E * k0
    D2 = 1 + 1e5 * u * k1
    W = k2 * D2 + (1 - P) * k1
    D0 = -(H * D2 + G * W)
    c0 = ((10000 + 100000 * Q + 1e9 * k0) * D2 + P * k1 * G) / D0
    cy = np.array([-1e9 * (1 - 2 * Q) * D2 / D0, -G / D0, G * D2 / D0])
    e = B * W / (H * D2)
    d = np.array([1e9 / H, -B / (H * D2), B / H])
    d0 = (1e5 * D2 + P * k1 * B) / (H * D2)
    f1, f2, f3 = (1 - P) / D2, P / D2, 1e5 * u / D2
    A = np.zeros((3, 3))
    Bv = np.zeros(3)
    A[0] = 2 * k0 * (e * cy + d) - [1, 0, 0]
    Bv[0] = 2 * k0 * (e * c0 + d0)
    A[1] = 2 * k1 * (f1 * cy + [0, f3, 0]) - [0, 1, 0]
    Bv[1] = 2 * k1 * (f1 * c0 + f2)
    A[2] = -2 * k2 * cy - [0, 0, 1]
    Bv[2] = -2 * k2 * c0
    return A, Bv, cy, c0


def volume_model(m):
    K = 2e-10 * FS
    a = 99998 * m + 1
    N = 22679836672 - 16339673088 * m
    r = -a / (N * (K * a + 1))
    g0, g1 = r * (199999 - 99998 * m), r * N
    return np.array([[-2 * K * g1 - 1]]), np.array([-2 * K * g0]), np.array([g1]), g0


def response(model, freqs, frames):
    """Transfer function of the state-space model, summed over the first
    `frames` terms of its impulse response (as rendered)."""
    A, B, C, D = model
    eye = np.eye(len(B))
    out = []
    for f in freqs:
        z = np.exp(2j * np.pi * f / FS)
        rest = np.linalg.matrix_power(A / z, frames - 1)
        out.append(D + C @ np.linalg.solve(z * eye - A, (eye - rest) @ B))
    return np.array(out)


def measured(ir, freqs):
    n = np.arange(len(ir))
    return np.exp(-2j * np.pi * np.outer(freqs, n) / FS) @ ir.astype(np.float64)


PARTS = {
    ("mid", "qv_low"): (126800, 126800, 9.4e-9, 3e-8),
    ("mid", "qv_high"): (126800, 126800, 4.4e-9, 9.4e-9),
    ("mid", "rz"): (108000, 90000, 9.4e-9, 3e-8),
    ("stack", "qv"): (6.6e-8, 6.6e-9, 2e-10),
    ("stack", "rz"): (6.6e-8, 4.4e-9, 2e-10),
}


def db(x):
    return 20 * np.log10(np.abs(x))


def main():
    exe = os.path.join(sys.argv[1], "acc_tone_sections")
    raw = os.path.join(sys.argv[1], "tone_sections.f32")
    manifest = subprocess.run([exe, raw], check=True, capture_output=True, text=True).stdout.split("\n")
    data = np.fromfile(raw, dtype=np.float32)
    failures = []
    offset = 0
    resp = {}
    for line in filter(None, manifest):
        kind, inst, p, q, frames = line.split()
        p, q, frames = float(p), float(q), int(frames)
        frames_data = data[offset: offset + 2 * frames].reshape(frames, 2)
        offset += 2 * frames
        left, right = frames_data[:, 0], frames_data[:, 1]
        if not np.all(np.isfinite(frames_data)):
            failures.append(f"{line}: non-finite output")
            continue
        # Both lanes run the same network: the right lane carries -0.5 x the
        # left (apart from values flushed at the bottom of the float range).
        if np.max(np.abs(right - np.float32(-0.5) * left)) > 1e-30:
            failures.append(f"{line}: lanes differ")
        if kind == "volume":
            model = volume_model(p)
        elif kind == "mid":
            model = mid_model(*PARTS[(kind, inst)], p, q)
        else:
            model = stack_model(*PARTS[(kind, inst)], p, q)
        expected = response(model, FREQS, frames)
        got = measured(left, FREQS)
        err = np.max(np.abs(got - expected) / (np.abs(expected) + 1e-6))
        if err > 2e-3:
            failures.append(f"{line}: response differs from the network by {err:.2e} (relative)")
        resp[(kind, inst, p, q)] = got
        if kind == "volume":
            resp[(kind, inst, p, q, "dc")] = float(np.sum(left.astype(np.float64)))

    # Volume: steady-state gain about -101 dB, -5.7 dB and +4.0 dB at 0, 0.5 and 1, inverted.
    for m, want, tol in [(0.0, -101.0, 0.5), (0.5, -5.7, 0.05), (1.0, 4.0, 0.05)]:
        dc = resp[("volume", "-", m, 0.0, "dc")]
        if not (dc < 0 and abs(db(dc) - want) <= tol):
            failures.append(f"volume {m}: DC gain {dc:.6g} ({db(dc):.2f} dB), want inverted {want} dB")

    # Mid sections: flat and inverted at the centre of the level pot; boost
    # and cut are mirror images; boost of 14-18 dB at a centre that rises with
    # the frequency pot.
    for inst in ("qv_low", "qv_high", "rz"):
        p = 0.5 if inst != "rz" else 0.3
        centre = resp[("mid", inst, p, 0.5)]
        if np.max(np.abs(centre + 1)) > 1e-4:
            failures.append(f"mid {inst}: not flat at the level pot's centre")
    for inst, p in [("qv_low", 0.5), ("qv_high", 0.5), ("rz", 0.0), ("rz", 0.5), ("rz", 1.0)]:
        boost, cut = resp[("mid", inst, p, 1.0)], resp[("mid", inst, p, 0.0)]
        if np.max(np.abs(db(boost) + db(cut))) > 0.02:
            failures.append(f"mid {inst} p={p}: boost and cut are not mirror images")
        if not 14.0 <= np.max(db(boost)) <= 18.0:
            failures.append(f"mid {inst} p={p}: boost peak {np.max(db(boost)):.2f} dB")
    peak = {k: FREQS[np.argmax(db(resp[("mid",) + k + (1.0,)]))] for k in
            [("qv_low", 0.5), ("qv_high", 0.5), ("rz", 0.0), ("rz", 0.5), ("rz", 1.0)]}
    if not peak[("rz", 0.0)] < peak[("rz", 0.5)] < peak[("rz", 1.0)]:
        failures.append(f"mid rz: centre does not rise with the frequency pot {peak}")
    if not peak[("qv_low", 0.5)] < peak[("qv_high", 0.5)]:
        failures.append(f"mid qv: high-mid centre not above low-mid centre {peak}")

    # Tone stacks: nearly flat and inverted at the centre; the bass pot moves
    # the low end and the treble pot the top end by well over 10 dB each way.
    lo, hi = np.argmin(np.abs(FREQS - 30)), np.argmin(np.abs(FREQS - 15000))
    for inst in ("qv", "rz"):
        flat = resp[("stack", inst, 0.5, 0.5)]
        if np.max(np.abs(db(flat))) > 1.5 or abs(np.angle(flat[np.argmin(np.abs(FREQS - 1000))])) < 2.8:
            failures.append(f"stack {inst}: centre setting not flat and inverted")
        g = lambda p, q, i: db(resp[("stack", inst, p, q)][i])
        if not (g(0.5, 1.0, lo) > g(0.5, 0.5, lo) + 10 > g(0.5, 0.0, lo) + 20):
            failures.append(f"stack {inst}: bass range at 30 Hz {g(0.5, 0.0, lo):.1f}..{g(0.5, 1.0, lo):.1f} dB")
        if not (g(1.0, 0.5, hi) > g(0.5, 0.5, hi) + 10 > g(0.0, 0.5, hi) + 20):
            failures.append(f"stack {inst}: treble range at 15 kHz {g(0.0, 0.5, hi):.1f}..{g(1.0, 0.5, hi):.1f} dB")

    for f in failures:
        print("FAIL:", f)
    print(f"checked {len([l for l in manifest if l])} responses")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
