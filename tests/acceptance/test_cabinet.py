#!/usr/bin/python3
"""Independent checks of the cabinet stage: the band-limiting filter and the
resampler measured from rendered sweeps and tones, the whole stage against a
float64 scipy computation of the same chain, the room reverb against a
frame-by-frame model, its decay, and the built-in responses' bounds."""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

BIN = os.path.join(sys.argv[1], 'acc_cabinet_render')
TMP = tempfile.mkdtemp(prefix='cabinet_')
failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def render(mode, *args, data=None):
    argv = [BIN, mode] + [str(a) for a in args]
    if data is not None:
        path = os.path.join(TMP, 'in.f32')
        np.asarray(data, dtype=np.float32).tofile(path)
        argv.append(path)
    out = os.path.join(TMP, 'out.f32')
    argv.append(out)
    subprocess.run(argv, check=True)
    return np.fromfile(out, dtype=np.float32).astype(np.float64)


def db(x):
    return 20.0 * np.log10(np.maximum(np.abs(x), 1e-300))


BL_SOS = np.array([
    [0.0583837926, 0.11347647, 0.0583837926, 1.09055626, -0.320800364],
    [0.127877191, 0.201484367, 0.127877191, 0.957047224, -0.414285958],
    [0.255059391, 0.284891546, 0.255059391, 0.761446416, -0.556456745],
    [0.406867504, 0.308085501, 0.406867504, 0.579793334, -0.701613843],
    [0.543159902, 0.289921671, 0.543159902, 0.45353356, -0.829775035],
    [0.635546088, 0.273250043, 0.635546088, 0.397568643, -0.943689883],
], dtype=np.float32).astype(np.float64)
SOS = np.hstack([BL_SOS[:, :3], np.ones((6, 1)), -BL_SOS[:, 3:]])


# ---- Band-limiting filter, from a rendered sweep ----
fs = 96000
n = 1 << 17
t = np.arange(n) / fs
sweep = np.concatenate([0.5 * signal.chirp(t, 10, t[-1], 47990), np.zeros(8192)])
y = render('bandlimit', data=sweep)
f = np.fft.rfftfreq(len(sweep), 1 / fs)
H = np.fft.rfft(y) / np.fft.rfft(sweep)
_, Href = signal.sosfreqz(SOS, worN=f, fs=fs)
band = (f > 200) & (f < 47000)
check(np.max(np.abs(db(H[band]) - db(Href[band]))[db(Href[band]) > -80]) < 0.05,
      'band-limit: rendered sweep agrees with the coefficients\' response')
pb = band & (f <= 20400)
check(db(H[pb]).min() >= -0.012 and db(H[pb]).max() <= 0.002,
      'band-limit: within -0.010..0 dB to 20.4 kHz (%.4f..%.4f)' % (db(H[pb]).min(), db(H[pb]).max()))
fine = np.linspace(20000, 22000, 20001)
_, Hf = signal.sosfreqz(SOS, worN=fine, fs=fs)
f3 = fine[np.argmin(np.abs(db(Hf) + 3.0))]
check(20800 <= f3 <= 21100, 'band-limit: -3 dB at %.0f Hz (about 20.94 kHz)' % f3)
sb = band & (f >= 24000)
check(db(H[sb]).max() <= -59.5, 'band-limit: %.1f dB or less from 24 kHz' % db(H[sb]).max())

# ---- Resampling taps and decimator, from rendered tones ----
taps = render('taps')
check(np.allclose(taps, taps[::-1], atol=0, rtol=0), 'taps: symmetric (linear phase)')
check(abs(taps.sum() - 0.9999964) < 2e-6, 'taps: sum %.7f' % taps.sum())
m = 1 << 15
win = signal.windows.blackmanharris(m // 2 - 64)


def tone_gain(freq):
    k = np.arange(m)
    x = np.zeros((m, 2))
    x[:, 0] = 0.5 * np.sin(2 * np.pi * freq * k / fs)
    x[:, 1] = 0.5 * np.cos(2 * np.pi * freq * k / fs)
    yd = render('decimate', data=x.ravel()).reshape(-1, 2)[64:]
    alias = freq if freq < 24000 else 48000 - freq
    seg = yd[:, 0] * win
    spec = np.abs(np.fft.rfft(seg, 1 << 18))
    ff = np.fft.rfftfreq(1 << 18, 1 / 48000)
    near = np.abs(ff - alias) < 60
    return spec[near].max() * 2 / win.sum() / 0.5


_, Htaps = signal.freqz(taps, worN=np.array([1000, 5000, 10000, 15000, 18000, 20000], float), fs=fs)
gains = {fr: db(tone_gain(fr)) for fr in [1000, 5000, 10000, 15000, 18000, 20000]}
check(all(abs(gains[fr]) <= 0.02 for fr in [1000, 5000, 10000, 15000]),
      'decimator: within 0.02 dB to 15 kHz (%s)' % ', '.join('%.4f' % gains[fr] for fr in [1000, 5000, 10000, 15000]))
check(abs(gains[18000] + 2.5) <= 0.6, 'decimator: %.2f dB at 18 kHz (about -2.5)' % gains[18000])
check(abs(gains[20000] + 11.8) <= 1.5, 'decimator: %.2f dB at 20 kHz (about -11.8)' % gains[20000])
check(np.max(np.abs(np.array(list(gains.values())) - db(Htaps))) < 0.05, 'decimator: tones agree with the taps\' response')
stop = {fr: db(tone_gain(fr)) for fr in [24100, 26000, 30000, 36000, 42000, 47000]}
check(max(stop.values()) <= -108, 'decimator: aliases from 24 kHz up at most %.1f dB (>= 108 dB down)' % max(stop.values()))
wf, Hs = signal.freqz(taps, worN=1 << 16, fs=fs)
check(db(Hs[wf >= 24000]).max() <= -108, 'taps: stopband %.1f dB from 24 kHz' % db(Hs[wf >= 24000]).max())

# ---- The whole stage against scipy ----
irs = render('irs').reshape(19, 2048)
k48 = np.float32(np.cos(2 * np.pi * 7 / 48000) / (1 + np.sin(2 * np.pi * 7 / 48000)))
b0 = np.float32((1.0 + np.cos(2 * np.pi * 7 / 48000) / (1 + np.sin(2 * np.pi * 7 / 48000))) / 2.0)


def reference_chain(x, ir):
    """Band-limit, decimate, convolve, high-pass, interpolate, band-limit (one lane)."""
    bl = signal.sosfilt(SOS, x)
    padded = np.concatenate([np.zeros(63), bl])
    pairs = len(x) // 2
    d = np.array([np.dot(taps, padded[2 * i:2 * i + 64]) for i in range(pairs)])
    w = signal.lfilter(ir, [1.0], d)
    w = signal.lfilter([float(b0), -float(b0)], [1.0, -float(k48)], w)
    hist = np.concatenate([np.zeros(31), w])
    out = np.zeros(2 * pairs)
    odd, even = taps[1::2], taps[0::2]
    for i in range(pairs):
        h = hist[i:i + 32]
        out[2 * i] = 2 * np.dot(odd, h)
        out[2 * i + 1] = 2 * np.dot(even, h)
    return signal.sosfilt(SOS, out)


rng = np.random.default_rng(3)
x = rng.uniform(-0.5, 0.5, (24000, 2))
type_index = {5: 5, 16: 15}  # type -> position in the 19 built-in responses
for cab_type, channels in [(5, 2), (16, 1)]:
    xin = x.copy()
    if channels == 1:
        xin[:, 1] = xin[:, 0]
    out = render('stage', cab_type, channels, data=xin.ravel()).reshape(-1, 2)
    ir = irs[type_index[cab_type]]
    for lane in range(2):
        ref = reference_chain(xin[:, 0 if channels == 1 else lane], ir)
        err = np.sqrt(np.mean((out[:, lane] - ref) ** 2)) / np.sqrt(np.mean(ref ** 2))
        check(err < 1e-5, 'stage type %d, %d channel(s), lane %d: relative error %.2e against scipy'
              % (cab_type, channels, lane, err))

# The resampling path alone (unit user response): flat to 15 kHz, from a sweep.
n = 1 << 16
t = np.arange(n) / fs
sw = 0.5 * signal.chirp(t, 20, t[-1], 22000)
xs = np.zeros((n + 8192, 2))
xs[:n, 0] = sw
xs[:n, 1] = sw
ys = render('resampled', data=xs.ravel()).reshape(-1, 2)[:, 0]
fr = np.fft.rfftfreq(len(ys), 1 / fs)
Hr = np.fft.rfft(ys) / np.fft.rfft(xs[:, 0])
sel = (fr > 200) & (fr < 15000)
check(np.max(np.abs(db(Hr[sel]))) < 0.06, 'resampled path: within %.3f dB from 200 Hz to 15 kHz' % np.max(np.abs(db(Hr[sel]))))

# ---- Room reverb ----
TAPS = [206, 1032, 1080, 1286, 1296, 1430, 2198, 2328, 2745, 2817, 2856, 2937, 3393, 3398, 3484, 3556, 3614, 3825]
GAINS = [0.841, 0.504, 0.491, 0.379, 0.38, 0.346, 0.289, 0.272, 0.192, 0.193, 0.217, 0.181, 0.18, 0.181, 0.176,
         0.142, 0.167, 0.134]


def one_pole(fc, high):
    tt = np.tan(np.pi * fc / 48000)
    return (1 / (1 + tt) if high else tt / (1 + tt)), (1 - tt) / (1 + tt)


def reverb_model(x, level, T):
    """The room reverb frame by frame, float64, with plain lists as delay lines."""
    wet = 1.5 * level if level < 0.5 else 0.5 * level + 0.5
    dry = 1 - 0.5 * level if level < 0.5 else 1.5 - 1.5 * level
    B, c = (48000 * T, 0.5) if T > 0 else (1, 0)
    g = [c * 10 ** (-L / B) for L in (9858, 13224, 20046, 14814)]
    N = len(x)
    size = N + 8192
    tap = np.zeros(size)
    ind = [np.zeros(size) for _ in range(4)]
    A = np.zeros(size)
    Bl = np.zeros(size)
    tank = [np.zeros(size) for _ in range(4)]
    long_ = [np.zeros(size) for _ in range(4)]
    o = 8192  # offset so that negative delays read zeros
    h0, ph = one_pole(62, True)
    l0, pl = one_pole(382, False)
    oh0, oph = one_pole(115, True)
    ol0, opl = one_pole(382, False)
    sh = sl = 0.0
    ohs = [0.0, 0.0]
    ols = [0.0, 0.0]
    f5 = f6 = f7 = f8 = 0.0
    prev = 0.0
    y = np.zeros_like(x)
    early_sig = np.zeros(N)
    for i in range(N):
        w = i + o
        msum = prev
        prev = x[i, 0] + x[i, 1]
        E = sum(gk * tap[w - dk] for gk, dk in zip(GAINS, TAPS))
        tap[w] = 0.5 * msum
        a = 0.25118864 * E
        yh = h0 * a + sh
        sh = -h0 * a + ph * yh
        e = l0 * yh + sl
        sl = l0 * yh + pl * e
        early_sig[i] = e
        u = 0.62 * e + 0.5 * msum
        for k, dl in enumerate((290, 474, 596, 740)):
            d = ind[k][w - dl]
            z = u + -0.558 * d
            ind[k][w] = z
            u = d - -0.558 * z
        dA = A[w - 860]
        zA = u - 0.7 * dA
        A[w] = zA
        yA = dA + 0.7 * zA
        dB = Bl[w - 836]
        zB = u - 0.7 * dB
        Bl[w] = zB
        yB = dB + 0.7 * zB
        pL, pR, qL, qR = yA + f5, yB + f6, f7 - yA, f8 - yB
        gt = 0.3078
        ys = []
        for k, (dl, inp, sgn) in enumerate(((929, pL, 1), (599, pR, 1), (1133, qL, -1), (871, qR, -1))):
            d = tank[k][w - dl]
            z = inp + sgn * gt * d
            tank[k][w] = z
            ys.append(d - sgn * gt * z)
        y1, y2, y3, y4 = ys
        SL, SR, DL, DR = y1 + y3, y2 + y4, y1 - y3, y2 - y4
        f5, f6, f7, f8 = long_[0][w - 2261], long_[1][w - 3713], long_[2][w - 5453], long_[3][w - 3971]
        long_[0][w] = g[0] * (SL + SR)
        long_[1][w] = g[1] * (SL - SR)
        long_[2][w] = g[2] * (DL + DR)
        long_[3][w] = g[3] * (DL - DR)
        outs = (0.3 * ((SL + SR) + (DL + DR)), 0.3 * ((SL - SR) + (DL - DR)))
        r = []
        for lane in range(2):
            hh = oh0 * outs[lane] + ohs[lane]
            ohs[lane] = -oh0 * outs[lane] + oph * hh
            rr = ol0 * hh + ols[lane]
            ols[lane] = ol0 * hh + opl * rr
            r.append(rr)
        y[i, 0] = dry * x[i, 0] + wet * (e + r[0])
        y[i, 1] = dry * x[i, 1] + wet * (e + r[1])
    return y, early_sig


imp = np.zeros((12000, 2))
imp[0] = 1.0
rv = render('reverb', 1.0, 1000, data=imp.ravel()).reshape(-1, 2)
model, early = reverb_model(imp, 1.0, 1.0)
scale = np.max(np.abs(model))
check(np.max(np.abs(rv - model)) < 1e-4 * scale, 'reverb: impulse response equals the model (max error %.2e)'
      % (np.max(np.abs(rv - model)) / scale))
check(np.all(rv[0] == 0) and np.any(rv[1] != 0), 'reverb: first output one frame after the impulse')
check(int(np.flatnonzero(early)[0]) == 207, 'reverb: first early reflection at frame %d (207)'
      % int(np.flatnonzero(early)[0]))
xn = rng.uniform(-0.5, 0.5, (6000, 2))
rvn = render('reverb', 0.3, 250, data=xn.ravel()).reshape(-1, 2)
mn, _ = reverb_model(xn, 0.3, 0.25)
check(np.max(np.abs(rvn - mn)) < 1e-4 * np.max(np.abs(mn)), 'reverb: noise at room level 0.3 equals the model')


def decay_slope(T):
    """Decay in dB per second from the backward-integrated energy of a long impulse response."""
    x = np.zeros((int(48000 * max(4 * T, 0.5)), 2))
    x[0] = 1.0
    yy = render('reverb', 1.0, T * 1000, data=x.ravel()).reshape(-1, 2)
    e = np.sum(yy ** 2, axis=1)
    edc = db(np.sqrt(np.cumsum(e[::-1])[::-1] / np.sum(e)))
    sel = (edc <= -10) & (edc >= -40)
    idx = np.flatnonzero(sel)
    slope = np.polyfit(idx / 48000, edc[idx], 1)[0]
    return slope


# The loop gains give each pass through a long line and its allpass a loss of
# 20 log10(g) dB over about a third of the length in the decay law, so the tail
# falls about 60 dB per T (not 20 dB).
s1, s05, s2 = decay_slope(1.0), decay_slope(0.5), decay_slope(2.0)
print('decay slopes: T=0.5 s %.1f dB/s, T=1 s %.1f dB/s, T=2 s %.1f dB/s' % (s05, s1, s2))
check(-75 <= s1 <= -45, 'reverb: about -60 dB per T at T = 1 s (%.1f dB/s)' % s1)
check(1.8 <= s05 / s1 <= 2.2 and 0.4 <= s2 / s1 <= 0.6, 'reverb: the slope follows 1/T (%.2f, %.2f)'
      % (s05 / s1, s2 / s1))

# ---- Built-in responses ----
names = ['WN112', 'WN210', 'WN115', 'WN212', 'WN410', 'WN412', 'WN810', 'JM110', 'JM112', 'JM210', 'JM115',
         'JM212', 'JM410X', 'XF112', 'XF210', 'XF115', 'XF212', 'XF410', 'XF412']
for name, h in zip(names, irs):
    e = np.sum(h ** 2)
    p = int(np.argmax(np.abs(h)))
    check(0.065 <= e <= 0.102 and p < 40 and 0.070 <= abs(h[p]) <= 0.102 and np.all(np.abs(h[2042:]) < 1e-6),
          '%s: energy %.4f, peak %.4f at %d, tail below 1e-6' % (name, e, abs(h[p]), p))
power = np.abs(np.fft.rfft(irs, 1 << 16, axis=1)) ** 2
ff = np.fft.rfftfreq(1 << 16, 1 / 48000)


def smoothed(centres, width):
    """Band levels (dB, power mean) of every response, bands centre/width..centre*width."""
    return np.array([[10 * np.log10(np.mean(p[(ff >= c / width) & (ff < c * width)])) for c in centres]
                     for p in power])


# Distinct lines: every pair differs by at least 1.5 dB RMS on 1/6-octave bands
# from 40 Hz to 5 kHz, level difference removed.
sixth = smoothed(40 * 2 ** (np.arange(0, int(np.log2(5000 / 40) * 6) + 1) / 6), 2 ** (1 / 12))
pairs = [(np.sqrt(np.mean((sixth[i] - sixth[j] - np.mean(sixth[i] - sixth[j])) ** 2)), names[i], names[j])
         for i in range(19) for j in range(i + 1, 19)]
closest = min(pairs)
check(closest[0] >= 1.5, 'responses: every pair differs by 1.5 dB RMS or more (closest %s/%s %.2f dB)'
      % (closest[1], closest[2], closest[0]))

fine = np.geomspace(20, 20000, 400)
curves = smoothed(fine, 2 ** (1 / 12))
mids = (fine > 300) & (fine < 1500)


def minus10(c):
    """Lowest and highest frequency within 10 dB of the 300-1500 Hz level."""
    above = np.flatnonzero(c > np.mean(c[mids]) - 10)
    return fine[above[0]], fine[above[-1]]


ext = {n_: minus10(c) for n_, c in zip(names, curves)}
xf = [n_ for n_ in names if n_.startswith('XF')]
check(min(ext[n_][1] for n_ in xf) >= 8000, 'responses: the horn-loaded XF series reaches -10 dB no lower than'
      ' 8 kHz (lowest %.0f Hz)' % min(ext[n_][1] for n_ in xf))
check(ext['WN115'][1] < ext['WN112'][1] and ext['JM115'][1] < ext['JM112'][1] < ext['JM110'][1],
      'responses: larger cones roll off lower (cones alone)')
check(ext['WN115'][0] < ext['WN112'][0] and ext['JM115'][0] < ext['JM112'][0] <= ext['JM110'][0]
      and ext['XF115'][0] < ext['XF112'][0], 'responses: larger cones reach lower')
# Box physics: a vented box reaches lower than a sealed one, so every vented
# cabinet (WN, XF) goes lower than every sealed one (JM) with the same cones.
for size in ('10', '12', '15'):
    vented = [ext[n_][0] for n_ in names if n_[3:5] == size and not n_.startswith('JM')]
    sealed = [ext[n_][0] for n_ in names if n_[3:5] == size and n_.startswith('JM')]
    check(max(vented) < min(sealed), 'responses: vented %s-inch cabinets reach lower than sealed ones (%.0f < %.0f Hz)'
          % (size, max(vented), min(sealed)))
# No boom: no band from 40 to 300 Hz stands more than 3 dB above its 4/3 octave.
narrow = max(c[i] - np.mean(c[(fine >= fine[i] * 2 ** -0.67) & (fine <= fine[i] * 2 ** 0.67)])
             for c in curves for i in np.flatnonzero((fine >= 40) & (fine <= 300)))
check(narrow <= 3.0, 'responses: no narrow low-end resonance (largest %.1f dB)' % narrow)
hf = {n_: np.mean(c[fine > 6000]) - np.mean(c[mids]) for n_, c in zip(names, curves)}
check(min(hf[n_] for n_ in xf) > max(hf[n_] for n_ in names if n_.startswith('WN')),
      'responses: the horn-loaded XF series carries more top than the WN series')

if failures:
    print('%d check(s) failed' % len(failures))
    sys.exit(1)
print('all cabinet checks passed')
