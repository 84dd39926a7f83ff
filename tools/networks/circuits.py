"""Reference circuit simulations that the three networks are trained against.

Each function takes a batch of input signals (rows, 96 kHz) and one knob value
per row and returns the circuit's output, computed sample by sample with the
trapezoidal rule and Newton's method on the non-linear node equations
(vectorised over the rows). Component values are textbook ones; the outputs
are AC-coupled, so a silent input gives a silent output.
"""
import numpy as np
from scipy import signal

FS = 96000.0
T = 1.0 / FS
VT = 0.02585  # thermal voltage at room temperature


def _highpass(x, fc):
    b, a = signal.bilinear([1.0, 0.0], [1.0, 2 * np.pi * fc], FS)
    return signal.lfilter(b, a, x, axis=-1)


def opamp_clipper(x, saturation):
    """Non-inverting op-amp stage with anti-parallel silicon diodes across its
    feedback resistor (the overdrive's clipping stage).

    Ground leg Rg + Cg from the inverting input; feedback Rf || Cf || diodes,
    Rf = 1 kOhm + 500 kOhm * S^2 (an audio-taper gain pot). The inverting input
    follows x, so the ground-leg current depends on x alone; the feedback
    voltage v obeys Cf dv/dt = i_g - v/Rf - 2 Is sinh(v / (n Vt)). Output
    x + v, limited softly by the 9 V supply rails (+-4.5 V)."""
    x = np.asarray(x, dtype=np.float64)
    S = np.asarray(saturation, dtype=np.float64)[:, None]
    Rg, Cg, Cf = 4.7e3, 1e-6, 47e-12
    Is, n = 2.52e-9, 1.752
    nvt = n * VT
    Rf = 1e3 + 5e5 * S[:, 0] ** 2
    # Ground-leg current: I/V = s Cg / (1 + s Rg Cg), trapezoidal.
    b, a = signal.bilinear([Cg, 0.0], [Rg * Cg, 1.0], FS)
    ig = signal.lfilter(b, a, x, axis=-1)
    k = Cf / T
    v = np.zeros(x.shape[0])
    gprev = np.zeros(x.shape[0])
    out = np.empty_like(x)
    for t in range(x.shape[1]):
        i = ig[:, t]
        vn = v.copy()
        for _ in range(8):
            g = i - vn / Rf - 2 * Is * np.sinh(vn / nvt)
            F = k * (vn - v) - 0.5 * (g + gprev)
            dF = k + 0.5 * (1.0 / Rf + 2 * Is / nvt * np.cosh(vn / nvt))
            vn = vn - np.clip(F / dF, -0.05, 0.05)
        gprev = i - vn / Rf - 2 * Is * np.sinh(vn / nvt)
        v = vn
        out[:, t] = x[:, t] + v
    return 4.5 * np.tanh(out / 4.5)


def transistor_fuzz(x, fuzz):
    """Single silicon common-emitter stage driven hard through a coupling
    capacitor (the fuzz stage). The source drives the base through the Fuzz
    pot as a series resistance Rs = 200 + 33 kOhm (1 - S)^2 and Ci = 100 nF;
    the base is biased from Vbb through Rbb; base-emitter junction by the
    Shockley equation, Ic = beta Ib, collector load Rc to 9 V, the collector
    limited smoothly at saturation. Rectification by the junction charges Ci
    and shifts the bias, which gives the gated, asymmetric fuzz. The input is
    taken as 0.05 V per unit; the output is the AC-coupled collector voltage
    scaled by 0.3."""
    vs = 0.05 * np.asarray(x, dtype=np.float64)
    S = np.asarray(fuzz, dtype=np.float64)
    Is, beta = 1e-14, 100.0
    Rc, Vcc = 10e3, 9.0
    Rbb = 100e3
    ic0 = 0.45e-3
    vbe0 = VT * np.log(ic0 / Is + 1.0)
    Vbb = vbe0 + Rbb * ic0 / beta
    Rs = 200.0 + 33e3 * (1.0 - S) ** 2
    Gc = 2 * 100e-9 / T
    Geq = 1.0 / (Rs + 1.0 / Gc)
    # Cap history at rest: the coupling capacitor holds vbe0 with no current.
    h = np.full(vs.shape[0], Gc * (-vbe0))
    vb = np.full(vs.shape[0], vbe0)
    out = np.empty_like(vs)
    for t in range(vs.shape[1]):
        src = vs[:, t] - h / Gc
        for _ in range(10):
            e = np.exp(np.minimum(vb / VT, 40.0))
            ib = Is / beta * (e - 1.0)
            F = Geq * (src - vb) + (Vbb - vb) / Rbb - ib
            dF = -Geq - 1.0 / Rbb - Is / beta * e / VT
            vb = vb - np.clip(F / dF, -0.1, 0.1)
        ib = Is / beta * (np.exp(np.minimum(vb / VT, 40.0)) - 1.0)
        i = Geq * (src - vb)
        vc_cap = (i + h) / Gc
        h = 2 * Gc * vc_cap - h
        vc = Vcc - Rc * beta * ib
        # Saturation: the collector cannot fall below about 0.1 V.
        vc = 0.1 + 0.02 * np.logaddexp(0.0, (vc - 0.1) / 0.02)
        out[:, t] = vc
    return 0.3 * _highpass(out - out[:, :1], 10.0)


def triode_preamp(x):
    """Common-cathode 12AX7 stage (Koren's triode equations) driven through a
    22 nF coupling capacitor and a 68 kOhm grid stopper, 1 MOhm grid leak,
    grid current above the cathode voltage, 100 kOhm plate load from 300 V,
    cathode at its bypassed operating point. Grid conduction charges the
    coupling capacitor (bias shift) and the plate swings into cutoff and
    saturation. Output: the AC-coupled plate voltage scaled by 0.02."""
    vin = np.asarray(x, dtype=np.float64)
    mu, ex, kg1, kp, kvb = 100.0, 1.4, 1060.0, 600.0, 300.0
    Bp, Rp, Rk = 300.0, 100e3, 1.5e3
    Rs, Rgl = 68e3, 1e6

    def plate_current(vgk, vp):
        e1 = vp / kp * np.logaddexp(0.0, kp * (1.0 / mu + vgk / np.sqrt(kvb + vp * vp)))
        return np.power(np.maximum(e1, 0.0), ex) * 2.0 / kg1

    def solve_plate(vgk, vp):
        for _ in range(12):
            f = vp - Bp + Rp * plate_current(vgk, vp)
            d = 1e-3
            df = 1.0 + Rp * (plate_current(vgk, vp + d) - plate_current(vgk, vp - d)) / (2 * d)
            vp = np.clip(vp - f / df, 0.0, Bp)
        return vp

    # Operating point: Vk = Rk Ip with the grid at 0 V.
    vk, vp = 1.0, 150.0
    for _ in range(50):
        vp = solve_plate(np.array(-vk), np.array(vp))
        vk = 0.5 * vk + 0.5 * Rk * plate_current(-vk, vp)
    vk = float(vk)

    def grid_current(vgk):
        return 2e-4 * np.power(0.02 * np.logaddexp(0.0, vgk / 0.02), 1.5)

    Gc = 2 * 22e-9 / T
    Geq = 1.0 / (Rs + 1.0 / Gc)
    rows = vin.shape[0]
    h = np.zeros(rows)
    vg = np.zeros(rows)
    vp = np.full(rows, float(vp))
    out = np.empty_like(vin)
    for t in range(vin.shape[1]):
        src = vin[:, t] - h / Gc
        for _ in range(6):
            F = Geq * (src - vg) - vg / Rgl - grid_current(vg - vk)
            d = 1e-4
            dig = (grid_current(vg - vk + d) - grid_current(vg - vk - d)) / (2 * d)
            dF = -Geq - 1.0 / Rgl - dig
            vg = vg - np.clip(F / dF, -0.5, 0.5)
        i = Geq * (src - vg)
        vcap = (i + h) / Gc
        h = 2 * Gc * vcap - h
        vp = solve_plate(vg - vk, vp)
        out[:, t] = vp
    return 0.02 * _highpass(-(out - out[:, :1]), 10.0)
