"""Reference circuit simulations that the three networks are trained against.

Each function takes a batch of input signals (rows, 96 kHz) and one knob value
per row and returns the circuit's output at 96 kHz. The circuit itself runs at
four times the rate: the input is interpolated and the output decimated with
a long linear-phase low-pass (pass band to 40 kHz, more than 90 dB down from
48 kHz), so the targets hold no aliasing. Every time step is solved with the
trapezoidal rule and Newton's method on the non-linear node equations until
the update is below a tolerance (vectorised over the rows); the iteration cap
is only a guard, and each function records the worst remaining residual and
the most iterations any step needed in STATS. Component values are textbook
ones; every circuit starts at its operating point, so a silent input gives a
silent output.
"""
import numpy as np
from scipy import signal

FS = 96000.0
OS = 4
FS_HI = FS * OS
T = 1.0 / FS_HI
VT = 0.02585  # thermal voltage at room temperature
MAX_ITER = 60

# Interpolation / decimation filter at the high rate (Kaiser, 46 kHz corner).
_LP = signal.firwin(385, 46000.0, window=("kaiser", 9.0), fs=FS_HI)

STATS = {}


def _note_stats(name, iters, residual, unconverged):
    s = STATS.setdefault(name, {"max_iter": 0, "residual": 0.0, "unconverged": 0})
    s["max_iter"] = max(s["max_iter"], int(iters))
    s["residual"] = max(s["residual"], float(residual))
    s["unconverged"] += int(unconverged)


def upsample(x):
    return signal.resample_poly(np.asarray(x, np.float64), OS, 1, axis=-1, window=_LP)


def downsample(y):
    return signal.resample_poly(y, 1, OS, axis=-1, window=_LP)


def _highpass(x, fc, fs):
    b, a = signal.bilinear([1.0, 0.0], [1.0, 2 * np.pi * fc], fs)
    return signal.lfilter(b, a, x, axis=-1)


def opamp_clipper(x, saturation, tol=1e-11):
    """Non-inverting op-amp stage with anti-parallel silicon diodes across its
    feedback resistor (the overdrive's clipping stage).

    Ground leg Rg + Cg from the inverting input; feedback Rf || Cf || diodes,
    Rf = 1 kOhm + 500 kOhm * S^2 (an audio-taper gain pot). The inverting input
    follows x, so the ground-leg current depends on x alone; the feedback
    voltage v obeys Cf dv/dt = i_g - v/Rf - 2 Is sinh(v / (n Vt)). Output
    x + v, limited softly by the 9 V supply rails (+-4.5 V). Symmetric, so it
    makes odd harmonics only."""
    xh = upsample(x)
    S = np.asarray(saturation, dtype=np.float64)
    Rg, Cg, Cf = 4.7e3, 1e-6, 47e-12
    Is, n = 2.52e-9, 1.752
    nvt = n * VT
    Rf = 1e3 + 5e5 * S ** 2
    b, a = signal.bilinear([Cg, 0.0], [Rg * Cg, 1.0], FS_HI)
    ig = signal.lfilter(b, a, xh, axis=-1)
    k = Cf / T
    rows = xh.shape[0]
    bad = 0
    v = np.zeros(rows)
    gprev = np.zeros(rows)
    out = np.empty_like(xh)
    worst_it, worst_res = 0, 0.0
    for t in range(xh.shape[1]):
        i = ig[:, t]
        vn = v.copy()
        for it in range(1, MAX_ITER + 1):
            g = i - vn / Rf - 2 * Is * np.sinh(vn / nvt)
            F = k * (vn - v) - 0.5 * (g + gprev)
            dF = k + 0.5 * (1.0 / Rf + 2 * Is / nvt * np.cosh(vn / nvt))
            dv = np.clip(F / dF, -0.05, 0.05)
            vn = vn - dv
            if np.max(np.abs(dv)) < tol:
                break
        g = i - vn / Rf - 2 * Is * np.sinh(vn / nvt)
        res = np.max(np.abs(k * (vn - v) - 0.5 * (g + gprev))) / k  # in volts
        worst_it, worst_res = max(worst_it, it), max(worst_res, res)
        bad += it >= MAX_ITER
        gprev = g
        v = vn
        out[:, t] = xh[:, t] + v
    _note_stats("overdrive", worst_it, worst_res, bad)
    return downsample(4.5 * np.tanh(out / 4.5))


def _ebers_moll(vbe, vbc, Is, bf, br):
    """Currents (ib into the base, ic into the collector) and their derivatives
    with respect to vbe and vbc of an NPN transistor (transport form)."""
    ebe = np.exp(np.minimum(vbe / VT, 80.0))
    ebc = np.exp(np.minimum(vbc / VT, 80.0))
    ict = Is * (ebe - ebc)
    ibe, ibc = Is / bf * (ebe - 1.0), Is / br * (ebc - 1.0)
    ib, ic = ibe + ibc, ict - ibc
    dbe, dbc = Is * ebe / VT, Is * ebc / VT
    return ib, ic, dbe / bf, dbc / br, dbe, -dbc - dbc / br


def fuzz_pair(x, fuzz, tol=1e-10):
    """Two-transistor silicon fuzz: two direct-coupled common-emitter stages
    with DC feedback.

    The source (x times 0.02 V, through 1 kOhm and a 2.2 uF coupling capacitor)
    drives the base of Q1 (emitter grounded, 33 kOhm collector load to 9 V);
    Q1's collector drives the base of Q2, whose collector load is 8.67 kOhm;
    Q2's emitter goes to ground through the 1 kOhm Fuzz pot, the wiper bypassed
    by 20 uF, and a 100 kOhm resistor from Q2's emitter back to Q1's base sets
    the bias of both stages. The Fuzz value S' places the wiper: the unbypassed
    part Ra = 10 + 1000 (1 - S') Ohm sets the AC feedback, Rb = 10 + 1000 S'
    Ohm. Both transistors are Ebers-Moll devices (Is 6.7 fA, beta 150 forward,
    4 reverse), so they cut off and saturate; rectification at Q1's base
    charges the coupling capacitor and moves the bias (the gating of a fuzz).
    Output: Q2's collector voltage, AC-coupled at 20 Hz, times 0.16."""
    vs = 0.02 * upsample(x)
    S = np.asarray(fuzz, dtype=np.float64)
    rows = vs.shape[0]
    Is, bf, br = 6.7e-15, 150.0, 4.0
    Vcc, Rs, Cin = 9.0, 1e3, 2.2e-6
    Rc1, Rc2, Rf, Ce = 33e3, 8.67e3, 100e3, 20e-6
    Ra = 10.0 + 1000.0 * (1.0 - S)
    Rb = 10.0 + 1000.0 * S
    Gci, Gce = 2 * Cin / T, 2 * Ce / T

    def residual(V, vin, Ji, Je, dyn, idx):
        n = len(idx)
        ra, rb = Ra[idx], Rb[idx]
        b1, c1, e2, c2, w = V.T
        ib1, ic1, d1 = _parts(b1, c1, 0.0)
        ib2, ic2, d2 = _parts(c1, c2, e2)
        if dyn:
            gi = 1.0 / (Rs + 1.0 / Gci)
            iin = gi * (vin - b1 + Ji / Gci)
            gce, je = Gce, Je
        else:
            gi, iin, gce, je = 0.0, 0.0, 0.0, 0.0
        F = np.stack([
            -iin + ib1 + (b1 - e2) / Rf,
            (c1 - Vcc) / Rc1 + ic1 + ib2,
            -(ib2 + ic2) + (e2 - b1) / Rf + (e2 - w) / ra,
            (c2 - Vcc) / Rc2 + ic2,
            (w - e2) / ra + w / rb + gce * w + je,
        ], axis=1)
        J = np.zeros((n, 5, 5))
        gbe1, gbc1, gce1_be, gce1_bc = d1  # Q1: base b1, collector c1, emitter ground
        gbe2, gbc2, gce2_be, gce2_bc = d2  # Q2: base c1, collector c2, emitter e2
        J[:, 0, 0] = gi + gbe1 + gbc1 + 1 / Rf
        J[:, 0, 1] = -gbc1
        J[:, 0, 2] = -1 / Rf
        J[:, 1, 0] = gce1_be + gce1_bc
        J[:, 1, 1] = 1 / Rc1 - gce1_bc + gbe2 + gbc2
        J[:, 1, 2] = -gbe2
        J[:, 1, 3] = -gbc2
        # Q2's emitter current ib2 + ic2 against vbe2 = c1 - e2 and vbc2 = c1 - c2.
        ge_be, ge_bc = gbe2 + gce2_be, gbc2 + gce2_bc
        J[:, 2, 0] = -1 / Rf
        J[:, 2, 1] = -(ge_be + ge_bc)
        J[:, 2, 2] = ge_be + 1 / Rf + 1 / ra
        J[:, 2, 3] = ge_bc
        J[:, 2, 4] = -1 / ra
        J[:, 3, 1] = gce2_be + gce2_bc
        J[:, 3, 2] = -gce2_be
        J[:, 3, 3] = 1 / Rc2 - gce2_bc
        J[:, 4, 2] = -1 / ra
        J[:, 4, 4] = 1 / ra + 1 / rb + gce
        return F, J, iin

    def _parts(vb, vc, ve):
        ib, ic, gbe, gbc, gce_be, gce_bc = _ebers_moll(vb - ve, vb - vc, Is, bf, br)
        return ib, ic, (gbe, gbc, gce_be, gce_bc)

    def newton(V, vin, Ji, Je, dyn, idx, cap):
        """Newton on the rows idx; returns the new V, iterations, converged mask."""
        done = np.zeros(len(idx), bool)
        it = 0
        for it in range(1, cap + 1):
            F, J, _ = residual(V, vin, Ji, Je, dyn, idx)
            dV = np.linalg.solve(J, F[..., None])[..., 0]
            # Limit junction steps that end forward biased (the exponential).
            jo = np.stack([V[:, 0], V[:, 1] - V[:, 2], V[:, 0] - V[:, 1], V[:, 1] - V[:, 3]], axis=1)
            jd = np.stack([dV[:, 0], dV[:, 1] - dV[:, 2], dV[:, 0] - dV[:, 1], dV[:, 1] - dV[:, 3]], axis=1)
            up = -jd  # junction voltage change
            step_ok = VT * np.log1p(np.maximum(up, 0.0) / VT)
            lim = np.where((jo + up > 0.6) & (up > 2 * VT), step_ok / (up + 1e-300), 1.0)
            scale = np.minimum(np.min(lim, axis=1), 2.0 / (np.max(np.abs(dV), axis=1) + 1e-300)).clip(max=1.0)
            dV *= scale[:, None]
            V = V - dV
            done = (np.max(np.abs(dV), axis=1) < tol)
            if done.all():
                break
        return V, it, done

    def solve(V, vin, vprev, Ji, Je, dyn, cap):
        """One time step: Newton from the previous solution; rows that do not
        converge quickly are solved again along a path of input values from
        the previous sample to this one (continuation)."""
        idx = np.arange(rows)
        Vn, it, done = newton(V, vin, Ji, Je, dyn, idx, 20)
        total = it
        bad = np.flatnonzero(~done)
        if len(bad):
            Vb = V[bad]
            for frac in np.linspace(0.125, 1.0, 8):
                vi = vprev[bad] + frac * (vin[bad] - vprev[bad])
                Vb, itb, _ = newton(Vb, vi, Ji[bad], Je[bad], dyn, bad, cap)
                total += itb
            Vn[bad] = Vb
        F, _, iin = residual(Vn, vin, Ji, Je, dyn, idx)
        return Vn, total, np.max(np.abs(F)), iin

    # Operating point with the capacitors open.
    V0 = np.tile([0.6, 1.3, 0.7, 5.0, 0.35], (rows, 1))
    z = np.zeros(rows)
    V, _, res0, _ = solve(V0, z, z, z, z, False, 2000)
    assert res0 < 1e-12, "no operating point"
    # Capacitor histories at rest: no current, voltages of the operating point.
    Ji = -Gci * (0.0 - V[:, 0])   # Cin holds 0 - V(b1) seen from the source side
    Je = -Gce * V[:, 4]
    out = np.empty_like(vs)
    worst_it, worst_res, bad = 0, 0.0, 0
    for t in range(vs.shape[1]):
        V, it, res, iin = solve(V, vs[:, t], vs[:, t - 1] if t else np.zeros(rows), Ji, Je, True, MAX_ITER)
        worst_it, worst_res = max(worst_it, it), max(worst_res, res)
        bad += res > 1e-9
        # Trapezoidal histories: i = G u + J with J_next = -(G u + i).
        ucin = (iin - Ji) / Gci
        Ji = -(Gci * ucin + iin)
        iw = Gce * V[:, 4] + Je
        Je = -(Gce * V[:, 4] + iw)
        out[:, t] = V[:, 3]
    _note_stats("fuzz", worst_it, worst_res, bad)
    y = _highpass(out - out[:, :1], 20.0, FS_HI)
    return 0.16 * downsample(y)


def triode_preamp(x, out_scale=0.216, tol=1e-9):
    """Common-cathode 12AX7 stage (Koren's triode equations) driven through a
    22 nF coupling capacitor and a 68 kOhm grid stopper, 1 MOhm grid leak,
    grid current above the cathode voltage, 100 kOhm plate load from 300 V,
    cathode at its bypassed operating point. Grid conduction charges the
    coupling capacitor (bias shift) and the plate swings into cutoff and
    saturation. Output: the inverted, AC-coupled (10 Hz) plate voltage times
    out_scale, which sets the amplifier's level beside the other two."""
    vin = upsample(x)
    mu, ex, kg1, kp, kvb = 100.0, 1.4, 1060.0, 600.0, 300.0
    Bp, Rp, Rk = 300.0, 100e3, 1.5e3
    Rs, Rgl = 68e3, 1e6

    def plate_current(vgk, vp):
        e1 = vp / kp * np.logaddexp(0.0, kp * (1.0 / mu + vgk / np.sqrt(kvb + vp * vp)))
        return np.power(np.maximum(e1, 0.0), ex) * 2.0 / kg1

    def solve_plate(vgk, vp, cap):
        it = 0
        for it in range(1, cap + 1):
            f = vp - Bp + Rp * plate_current(vgk, vp)
            d = 1e-4
            df = 1.0 + Rp * (plate_current(vgk, vp + d) - plate_current(vgk, vp - d)) / (2 * d)
            step = np.clip(f / df, -20.0, 20.0)
            vp = np.clip(vp - step, 0.0, Bp)
            if np.max(np.abs(step)) < tol:
                break
        f = vp - Bp + Rp * plate_current(vgk, vp)
        return vp, it, np.max(np.abs(f))

    # Operating point: Vk = Rk Ip with the grid at 0 V.
    vk, vp = 1.0, 150.0
    for _ in range(200):
        vp = solve_plate(np.array(-vk), np.array(vp), 200)[0]
        vk = 0.5 * vk + 0.5 * Rk * plate_current(-vk, vp)
    vk = float(vk)

    def grid_current(vgk):
        return 2e-4 * np.power(0.02 * np.logaddexp(0.0, vgk / 0.02), 1.5)

    def grid_slope(vgk):
        s = 0.02 * np.logaddexp(0.0, vgk / 0.02)
        return 2e-4 * 1.5 * np.sqrt(s) / (1.0 + np.exp(-vgk / 0.02))

    Gc = 2 * 22e-9 / T
    Geq = 1.0 / (Rs + 1.0 / Gc)
    rows = vin.shape[0]
    h = np.zeros(rows)
    vg = np.zeros(rows)
    vp = np.full(rows, float(vp))
    vp_rest = float(vp[0])
    out = np.empty_like(vin)
    worst_it, worst_res, bad = 0, 0.0, 0
    for t in range(vin.shape[1]):
        src = vin[:, t] - h / Gc
        it = 0
        for it in range(1, MAX_ITER + 1):
            F = Geq * (src - vg) - vg / Rgl - grid_current(vg - vk)
            dF = -Geq - 1.0 / Rgl - grid_slope(vg - vk)
            step = np.clip(F / dF, -0.5, 0.5)
            vg = vg - step
            if np.max(np.abs(step)) < tol:
                break
        res_g = np.max(np.abs(Geq * (src - vg) - vg / Rgl - grid_current(vg - vk)))
        i = Geq * (src - vg)
        vcap = (i + h) / Gc
        h = 2 * Gc * vcap - h
        vp, itp, res_p = solve_plate(vg - vk, vp, MAX_ITER)
        worst_it = max(worst_it, it, itp)
        bad += max(it, itp) >= MAX_ITER
        worst_res = max(worst_res, res_g * Rs, res_p / (1.0 + Rp * 1e-5))
        out[:, t] = vp
    _note_stats("amplifier", worst_it, worst_res, bad)
    y = _highpass(-(out - vp_rest), 10.0, FS_HI)
    return out_scale * downsample(y)
