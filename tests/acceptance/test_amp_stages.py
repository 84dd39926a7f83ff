"""Amplifier networks against a double-precision rendition of their circuit
equations: whole impulse responses of the QV amplifier (gain stage, mid
sections, bright switch, tone stack, deep switch, coupling stage, volume and
output level) for several knob settings, and of the Ravelin's driven gain
stage and drive-dependent filter for several pot positions. Every network is
linear below its rails; each is written here as one frame of its update, and
its state-space form is read off that update."""
import os
import subprocess
import sys

import numpy as np
from scipy import signal

FS = 96000.0


def state_space(step, states):
    """(A, B, C, D) of a linear frame update step(x, s) -> (y, s')."""
    zero = np.zeros(states)
    D, B = step(1.0, zero)
    A = np.zeros((states, states))
    C = np.zeros(states)
    for j in range(states):
        e = np.zeros(states)
        e[j] = 1.0
        C[j], A[:, j] = step(0.0, e)
    return A, B, C, D


def run(step, states, x):
    A, B, C, D = state_space(step, states)
    if states == 0:
        return D * x
    b, a = signal.ss2tf(A, B.reshape(-1, 1), C.reshape(1, -1), [[D]])
    return signal.lfilter(b[0], a, x)


# --- QV amplifier ---------------------------------------------------------

def qv_gain(g):
    kg = 6.6e-11 * FS
    Rin, Rf = 100000 * g + 63400, 110000 - 100000 * g
    w = 1 / (Rin * kg)

    def step(x, s):
        m = (w * x + s[0]) / (1 + w)
        z = m + w / (1 + w) * (x - m)
        return -(Rin / Rf) * z, np.array([2 * m - s[0]])
    return step, 1


def mid_eq(RA, RB, C0, C1, p, q):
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

    def step(x, s):
        u = ax * x + a1 * s[0] + a2 * s[1]
        return u, np.array([2 * k0 * (0.5 * u + 0.5 * x) - s[0], 2 * k1 * (by * u + bx * x + b2 * s[1]) - s[1]])
    return step, 2


def bright(b):
    kB = 1.36e-8 * FS
    R = 1.39860145e-4
    T1 = 2.28355726e-4 * kB + 1.23770034e-8
    T2 = 8.84955734e-5 * kB + 1.23770034e-8

    def step(x, s):
        y = (1 - b) * x + b * (T1 * x - R * s[0]) / T2
        return y, np.array([2 * kB * (R * x + s[0]) / (kB + R) - s[0]])
    return step, 1


def baxandall(C0, C1, C2, p, q):
    k0, k1, k2 = C0 * FS, C1 * FS, C2 * FS
    P, Q = 0.985 * p, 0.985 * q
    u, v = P * (1 - P), Q * (1 - Q)
    A = 110000 - 100000 * Q
    H = A + 1e9 * k0
    B = 2e9 + 1e10 * v + 1e9 * Q
    C = 3.5e9 + 1e10 * v
    E = 5e13 + 2e14 * v
    G = C + E * k0
    D2 = 1 + 1e5 * u * k1
    W = k2 * D2 + (1 - P) * k1
    D0 = -(H * D2 + G * W)
    c0 = ((10000 + 100000 * Q + 1e9 * k0) * D2 + P * k1 * G) / D0
    c1, c2, c3 = -1e9 * (1 - 2 * Q) * D2 / D0, -G / D0, G * D2 / D0
    e = B * W / (H * D2)
    d0 = (1e5 * D2 + P * k1 * B) / (H * D2)
    d1, d2, d3 = 1e9 / H, -B / (H * D2), B / H
    f1, f2, f3 = (1 - P) / D2, P / D2, 1e5 * u / D2

    def step(x, s):
        y = c0 * x + c1 * s[0] + c2 * s[1] + c3 * s[2]
        return y, np.array([2 * k0 * (e * y + d0 * x + d1 * s[0] + d2 * s[1] + d3 * s[2]) - s[0],
                            2 * k1 * (f1 * y + f2 * x + f3 * s[1]) - s[1],
                            2 * k2 * -y - s[2]])
    return step, 3


def deep(d):
    ka, kb = 2e-10 * FS, 6.6e-9 * FS
    N = d * 2389.82886 / FS
    T3 = 1.577287e-5 * N + 3.15457401e-5
    w = T3 / (ka * (N + 1))
    gOut = -1e-4 * (N + 1) / T3
    h = N / (1e-4 * (N + 1))

    def step(x, s):
        sA, sB = s
        O = x + h * sA
        m = (w * O + sB) / (1 + w)
        z = m + w / (1 + w) * (O - m)
        y = gOut * z
        return y, np.array([2 * kb * ((kb * y + sA) / (kb + 1.577287e-5) - y) - sA, 2 * m - sB])
    return step, 2


def coupling():
    kc = 4.4e-8 * FS

    def step(x, s):
        y = (1e-4 * kc * x - 1.001e-4 * s[0]) / (1.011e-4 * kc + 1.001e-10)
        return y, np.array([2 * kc * (((kc + 1e-6) * y + s[0]) / kc - y) - s[0]])
    return step, 1


def volume(m):
    K = 2e-10 * FS
    a = 99998 * m + 1
    N = 22679836672 - 16339673088 * m
    r = -a / (N * (K * a + 1))
    g0, g1 = r * (199999 - 99998 * m), r * N

    def step(x, s):
        y = g0 * x + g1 * s[0]
        return y, np.array([2 * K * -y - s[0]])
    return step, 1


def gain(k):
    return (lambda x, s: (k * x, s)), 0


def pot(knob):
    return min(max(0.5 * knob + 0.5, -1.0), 1.0)


def qv(pad, br, dp, g, vol, treble, high_mid, low_mid, bass):
    return [gain(0.31622776 if pad > 0 else 1.0), qv_gain(g),
            mid_eq(126800, 126800, 9.4e-9, 3e-8, 0.5, pot(low_mid)),
            mid_eq(126800, 126800, 4.4e-9, 9.4e-9, 0.5, pot(high_mid)),
            bright(1.0 if round(br) else 0.0),
            baxandall(6.6e-8, 6.6e-9, 2e-10, pot(treble), pot(bass)),
            deep(1.0 if round(dp) else 0.0), coupling(), volume(vol), gain(0.3548134)]


# --- Ravelin filters --------------------------------------------------------

def pre_filter(p, q):
    k0, k1 = 6.6e-11 * FS, 9.4e-7 * FS
    Ga = 1 / (100000 * q + 2000)
    Gb = 1 / (99998 * p + 4991)
    Rf = 110000 - 100000 * q
    G0 = 2.00400809e-5
    T9 = Ga + G0 + Gb
    T12 = (Ga + G0) * Gb + k1 * T9
    T15 = T12 / Rf
    T17 = Ga * Gb
    T21 = G0 * (k1 * Ga + T17) + k0 * T12
    T23 = k1 * Ga * Gb + T21 + T15
    ax, av, a1, a2 = T15 / T23, T21 / T23, T12 / T23, T17 / T23
    bx, bv, b2 = T17 / T12, G0 * Gb / T12, T9 / T12

    def step(x, s):
        u = ax * x + a1 * s[0] + a2 * s[1]
        v = -1e6 * u / (1 + 1e6 * av)
        return v, np.array([2 * k0 * (u - v + av * v) - s[0], 2 * k1 * (bx * x + bv * v + b2 * s[1]) - s[1]])
    return [(step, 2)]


def post_filter(p):
    kA, kB = 9.4e-9 * FS, 2e-9 * FS
    G = 1 / (99998 * p + 1)
    g = 5e-5
    S, T = g + G + kB, 2 * g + kA
    Da = g**3 + g**2 * G + 3 * g**2 * kB + 2 * g * G * kB + g * kA * kB + kA * kB * G
    c0 = (g**3 + g**2 * G + 3 * g**2 * kB + g * kA * kB) / Da
    c1 = g * S / Da
    c2 = (g + G) * T / Da
    P0 = -(g**4 + g**3 * G + 3 * g**3 * kB - 2 * g**2 * G * kB + g**3 * kA + g**2 * kA * G + 4 * g**2 * kA * kB
           - g * kA * kB * G + g * kA**2 * kB) / (T * Da)
    P1 = (g**4 + g**3 * G + 3 * g**3 * kB + 2 * g**2 * G * kB + g**3 * kA + g**2 * kA * G + 4 * g**2 * kA * kB
          + 3 * g * kA * kB * G + g * kA**2 * kB + kA**2 * kB * G) / (T * Da)
    P2 = (-g**3 - g**2 * G + g**2 * kB + 2 * g * G * kB - g**2 * kA - g * kA * G + kA * kB * G) / (T * Da)
    P3 = -(g + G) * T / Da
    R0 = (g**3 * G + g**2 * G**2 + g**3 * kB + 2 * g**2 * G * kB + 3 * g**2 * kB**2 + g * kA * kB**2) / (S * Da)
    R1 = -kB / S
    R2 = g * S / Da
    R3 = (3 * g**3 + 5 * g**2 * G + 2 * g * G**2 + 5 * g**2 * kB + 4 * g * G * kB + g**2 * kA + 2 * g * kA * G
          + kA * G**2 + 2 * g * kA * kB + 2 * kA * kB * G) / (S * Da)

    def step(x, s):
        y = c0 * x + c1 * s[0] + c2 * s[1]
        return y, np.array([2 * kA * (P0 * x + P1 * y + P2 * s[0] + P3 * s[1]) - s[0],
                            2 * kB * (R0 * x + R1 * y + R2 * s[0] + R3 * s[1]) - s[1]])
    return [(step, 2)]


def spectrum(h):
    """Response from 20 Hz to 20 kHz."""
    bins = np.fft.rfftfreq(len(h), 1.0 / FS)
    return np.fft.rfft(h)[(bins >= 20.0) & (bins <= 20000.0)]


def main():
    exe = os.path.join(sys.argv[1], "acc_amp_stages")
    raw = os.path.join(sys.argv[1], "amp_stages.f32")
    manifest = subprocess.run([exe, raw], check=True, capture_output=True, text=True).stdout.split("\n")
    data = np.fromfile(raw, dtype="<f4").astype(np.float64)
    failures = []
    offset = 0
    for line in filter(None, manifest):
        fields = line.split()
        kind, values, frames = fields[0], [float(v) for v in fields[1:-1]], int(fields[-1])
        got = data[offset: offset + frames]
        offset += frames
        stages = {"qv": qv, "pre": pre_filter, "post": post_filter}[kind](*values)
        want = np.zeros(frames)
        want[0] = 1.0
        for step, states in stages:
            want = run(step, states, want)
        # Compared in time and, so that the long low-frequency tails count
        # too, as responses from 20 Hz to 20 kHz (relative to the response,
        # or to a tenth of its peak where it lies lower: single-precision
        # coefficients move the lowest corners a little).
        err = np.max(np.abs(got - want)) / np.max(np.abs(want))
        H_got, H_want = spectrum(got), spectrum(want)
        floor = 0.1 * np.max(np.abs(H_want))
        response_err = np.max(np.abs(H_got - H_want) / np.maximum(np.abs(H_want), floor))
        print(f"{line}: largest difference {err:.2e} of the peak, {response_err:.2e} of the response")
        if not np.all(np.isfinite(got)) or err > 1e-4 or response_err > 1e-3:
            failures.append(line)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
