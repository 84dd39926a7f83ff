#!/usr/bin/python3
"""Generates the nineteen built-in cabinet impulse responses (2048 samples at
48 kHz) from a small physical model and writes them as C++ data.

Per cabinet, from its name (series, speaker count, speaker size in inches):
- the box: the low end of the driver's Thiele-Small parameters (resonance,
  total Q, compliance volume per cone size) in the series' box per driver,
  sealed (second-order: fc = fs sqrt(1 + Vas/Vb), Qtc = Qts sqrt(1 + Vas/Vb))
  or vented (Thiele's fourth-order alignment with the port tuned to fb, box
  losses QL = 7);
- the cone: break-up peaks and a dip whose frequencies scale with the cone size,
  a voice-coil/mass roll-off above them, and a seeded ripple for the cone's
  irregularities;
- a compression driver on a horn on the cabinets that carry one, crossed over
  at the woofer's break-up with fourth-order Linkwitz-Riley slopes;
- the microphone: 4 cm in front of the first speaker, further off its centre
  on cabinets with more speakers; every further speaker
  arrives later and quieter, low-passed by its off-axis directivity, which gives
  the comb filtering of multi-speaker cabinets; a weak floor reflection.
The single-speaker response is made minimum phase; the speakers are summed with
their true delays; the tail is tapered to zero before sample 2042 and the whole
response scaled so that its energy lies in 0.065-0.102 and its largest sample
(0.070-0.102 in magnitude) within the first 40 samples.

Series: WN modern vented cabinets (tuned near the driver's resonance, tight
lows, scooped low mids, a forward upper-mid presence, no tweeter); JM vintage
sealed cabinets with paper cones (small boxes, so a higher, rounder low end, a
low-mid and mid hump, early treble roll-off); XF hi-fi vented cabinets with a
horn (large boxes tuned low, flat mids, the horn carrying the top past 8 kHz).

Deterministic (fixed seed per cabinet). Usage:
  /usr/bin/python3 tools/gen_cabinet_irs.py [output.cpp]
"""
import os
import sys
import zlib

import numpy as np

FS = 48000
N = 2048
NFFT = 1 << 16
C_SOUND = 343.0
MIC_DISTANCE = 0.04

# name, C++ array, series, count, size (inches), horn
CABINETS = [
    ('WN112', 'WN112imp_data', 'WN', 1, 12, False),
    ('WN210', 'WN210imp_data', 'WN', 2, 10, False),
    ('WN115', 'WN115imp_data', 'WN', 1, 15, False),
    ('WN212', 'WN212imp_data', 'WN', 2, 12, False),
    ('WN410', 'WN410imp_data', 'WN', 4, 10, False),
    ('WN412', 'WN412imp_data', 'WN', 4, 12, False),
    ('WN810', 'WN810imp_data', 'WN', 8, 10, False),
    ('JM110', 'JM110Center_data', 'JM', 1, 10, False),
    ('JM112', 'JM112imp_data', 'JM', 1, 12, False),
    ('JM210', 'JM210imp_data', 'JM', 2, 10, False),
    ('JM115', 'JM115imp_data', 'JM', 1, 15, False),
    ('JM212', 'JM212imp_data', 'JM', 2, 12, False),
    ('JM410X', 'JM410Ximp_data', 'JM', 4, 10, True),
    ('XF112', 'XF112imp_data', 'XF', 1, 12, True),
    ('XF210', 'XF210imp_data', 'XF', 2, 10, True),
    ('XF115', 'XF115imp_data', 'XF', 1, 15, True),
    ('XF212', 'XF212imp_data', 'XF', 2, 12, True),
    ('XF410', 'XF410imp_data', 'XF', 4, 10, True),
    ('XF412', 'XF412imp_data', 'XF', 4, 12, True),
]

# Driver per cone size: resonance fs (Hz), total Q, compliance volume Vas
# (litres); first break-up peak (Hz) and mass/voice-coil roll-off (Hz).
DRIVER = {10: dict(fs=48.0, qts=0.40, vas=38.0, breakup=2600.0, roll=3900.0),
          12: dict(fs=40.0, qts=0.42, vas=85.0, breakup=2100.0, roll=3400.0),
          15: dict(fs=33.0, qts=0.38, vas=190.0, breakup=1500.0, roll=2700.0)}

SERIES = {
    # box: litres per driver by cone size; tune: port tuning as a ratio of fs
    # by cone size (None: sealed); voicing bumps (Hz, dB, octaves); treble roll-off scale
    # and order of the cone; horn crossover (Hz) by cone size (where the cone
    # begins to beam) or None.
    'WN': dict(box={10: 26.0, 12: 45.0, 15: 85.0}, tune={10: 1.15, 12: 1.1, 15: 1.05},
               bumps=[(420.0, -3.0, 0.7), (2200.0, 3.0, 0.5)],
               roll=1.05, order=4, horn=None, disperse=[]),
    'JM': dict(box={10: 15.0, 12: 28.0, 15: 60.0}, tune=None,
               bumps=[(220.0, 2.0, 0.6), (750.0, 3.5, 0.8), (3000.0, -2.0, 0.6)],
               roll=0.72, order=5, horn={10: 3500.0}, disperse=[6000.0, 9000.0]),
    'XF': dict(box={10: 40.0, 12: 70.0, 15: 140.0}, tune={10: 1.0, 12: 0.9, 15: 0.7},
               bumps=[(600.0, -1.0, 1.2), (1400.0, -1.5, 0.6)],
               roll=1.0, order=4, horn={10: 3400.0, 12: 2100.0, 15: 1300.0},
               disperse=[3000.0, 3500.0, 4200.0, 5000.0, 6000.0, 7200.0, 8600.0, 10300.0, 12400.0]),
}

F = np.fft.rfftfreq(NFFT, 1.0 / FS)
F[0] = 1e-3


def bump(f0, gain_db, octaves):
    return gain_db * np.exp(-0.5 * (np.log2(F / f0) / octaves) ** 2)


def highpass2(fc, q):
    s = 1j * F / fc
    return s * s / (s * s + s / q + 1.0)


def lowpass2(fc, q):
    s = 1j * F / fc
    return 1.0 / (s * s + s / q + 1.0)


def lowpass(fc, order):
    return 1.0 / np.sqrt(1.0 + (F / fc) ** (2 * order))


def sealed(fs, qts, vas, vb):
    """Closed box: a second-order high-pass at fc with Q Qtc."""
    a = vas / vb
    return highpass2(fs * np.sqrt(1.0 + a), qts * np.sqrt(1.0 + a))


def vented(fs, qts, vas, vb, fb, ql=7.0):
    """Vented box (Thiele/Small): fourth-order high-pass of the driver with
    resonance fs and total Q qts in the box vb tuned to fb, leakage Q ql."""
    a, h = vas / vb, fb / fs
    t0 = 1.0 / (2.0 * np.pi * np.sqrt(fs * fb))
    a1 = (ql + h * qts) / (np.sqrt(h) * ql * qts)
    a2 = (h + (a + 1.0 + h * h) * ql * qts) / (h * ql * qts)
    a3 = (h * ql + qts) / (np.sqrt(h) * ql * qts)
    s = 2j * np.pi * F * t0
    return s ** 4 / (s ** 4 + a1 * s ** 3 + a2 * s ** 2 + a3 * s + 1.0)


def minimum_phase(mag):
    logmag = np.log(np.maximum(mag, 1e-9))
    cep = np.fft.irfft(logmag, NFFT)
    fold = np.zeros(NFFT)
    fold[0] = cep[0]
    fold[1:NFFT // 2] = 2.0 * cep[1:NFFT // 2]
    fold[NFFT // 2] = cep[NFFT // 2]
    return np.exp(np.fft.rfft(fold))


def speaker_positions(count, size):
    pitch = size * 0.0254 + 0.045
    if count == 1:
        grid = [(0, 0)]
    elif count == 2:
        grid = [(0, 0), (0, 1)]
    elif count == 4:
        grid = [(0, 0), (1, 0), (0, 1), (1, 1)]
    else:
        grid = [(c, r) for r in range(4) for c in range(2)]
    return [(c * pitch, r * pitch) for c, r in grid]


def cabinet_response(name, series, count, size, horn):
    rng = np.random.default_rng(zlib.crc32(name.encode()))
    d = DRIVER[size]
    v = SERIES[series]
    # Cabinets with more cones share one box with less air per cone.
    vb = v['box'][size] * {1: 1.0, 2: 0.72, 4: 0.58, 8: 0.5}[count]
    radius = 0.5 * size * 0.0254 * 0.85

    # Box and driver low end.
    if v['tune'] is None:
        box = sealed(d['fs'], d['qts'], d['vas'], vb)
    else:
        box = vented(d['fs'], d['qts'], d['vas'], vb, v['tune'][size] * d['fs'])
    db = 20.0 * np.log10(np.maximum(np.abs(box), 1e-12))
    rows = 1 if count == 1 else (2 if count <= 4 else 4)
    # Series voicing and the cone.
    for f0, g, octv in v['bumps']:
        db += bump(f0, g, octv)
    f1 = d['breakup']
    brk = 3.0 if series == 'WN' else (1.5 if series == 'JM' else 1.0)
    db += bump(f1, brk, 0.25)
    db += bump(f1 * 1.65, 0.7 * brk, 0.18)
    db += bump(f1 * 1.3, -3.0, 0.12)
    # The box's first internal standing wave, from its height (damped).
    box_height = rows * (size * 0.0254 + 0.045) + 0.12
    db += bump(C_SOUND / (2.0 * box_height), 3.0, 0.1)
    db += bump(C_SOUND / box_height, -2.0, 0.08)
    # Cone irregularities: a smooth seeded ripple above 400 Hz.
    centres = np.exp(rng.uniform(np.log(400.0), np.log(9000.0), 14))
    for c in centres:
        db += bump(c, rng.uniform(-1.2, 1.2), rng.uniform(0.05, 0.15))
    woofer = 10.0 ** (db / 20.0) * lowpass(d['roll'] * v['roll'], v['order'])
    mic_lp = lowpass(19000.0, 8)  # the microphone
    single = minimum_phase(woofer * mic_lp)

    # Every speaker with its distance, level and directivity.
    # The microphone sits further from the dust cap on the bigger cabinets
    # (toward the cone's edge: darker); the JM110 is miked at its centre.
    off = 0.0 if name == 'JM110' else {1: 0.018, 2: 0.03, 4: 0.04, 8: 0.045}[count]
    mic = np.array([0.6 * off, 0.8 * off])
    total = np.zeros_like(single)
    r0 = None
    for (x, y) in speaker_positions(count, size):
        lateral = np.hypot(x - mic[0], y - mic[1])
        r = np.hypot(lateral, MIC_DISTANCE)
        if r0 is None:
            r0 = r
        sin_theta = lateral / r
        fc = 2.0 * C_SOUND / (2.0 * np.pi * radius * max(sin_theta, 1e-3))
        directivity = 1.0 / (1.0 + 1j * F / fc)
        delay = (r - r0) / C_SOUND + 0.0002
        total += (r0 / r) * directivity * single * np.exp(-2j * np.pi * F * delay)
    if horn and v['horn']:
        # One compression driver on a horn for the cabinet, crossed over with
        # fourth-order Linkwitz-Riley slopes at fx and matched to the woofers'
        # level at the microphone, trimmed; it rolls off above 16 kHz (XF) or
        # 11 kHz (the vintage line's bullet tweeter, 6 dB down). Its top arrives
        # spread over a fraction of a millisecond (the horn's dispersion,
        # all-pass sections) and a little after the cones.
        fx = v['horn'][size]
        mid = (F > 300) & (F < 1500)
        # The horn's level control: up on the small cabinets, down on the big.
        trim = {1: 1.0, 2: -1.5, 4: -3.0, 8: -3.0}[count] if series == 'XF' else -6.0
        level = np.sqrt(np.mean(np.abs(total[mid]) ** 2)) * 10.0 ** (trim / 20.0)
        top = 16000.0 if series == 'XF' else 11000.0
        hb = level * highpass2(fx, 0.7071) ** 2 * lowpass(top, 4) * 10.0 ** (bump(9000.0, 1.5, 0.6) / 20.0) * mic_lp
        hb = minimum_phase(np.abs(hb))
        for f0 in v['disperse']:
            s = 1j * F / f0
            hb = hb * (s * s - s / 0.6 + 1.0) / (s * s + s / 0.6 + 1.0)
        total = total * lowpass2(fx, 0.7071) ** 2 + hb * np.exp(-2j * np.pi * F * 0.0001)
    # Floor reflection (cabinet on the floor, microphone at speaker height).
    height = 0.45 + 0.1 * count ** 0.5
    path = np.hypot(2.0 * height, 0.5)
    refl_delay = (path - r0) / C_SOUND + 0.0002
    total += 0.12 * (r0 / path) * 4.0 * single * lowpass(2500.0, 1) * np.exp(-2j * np.pi * F * refl_delay)

    h = np.fft.irfft(total, NFFT)[:N]
    # Taper the tail to zero before sample 2042.
    taper = np.ones(N)
    start, end = 900, 2040
    k = np.arange(start, end)
    taper[start:end] = np.cos(0.5 * np.pi * (k - start) / (end - start)) ** 2
    taper[end:] = 0.0
    h = h * taper
    return h


def scale_into_bounds(h, name):
    e0 = float(np.sum(h * h))
    p0 = float(np.max(np.abs(h)))
    lo = max(np.sqrt(0.066 / e0), 0.071 / p0)
    hi = min(np.sqrt(0.101 / e0), 0.101 / p0)
    if lo > hi:
        raise SystemExit('%s: peak-to-energy ratio %.3f cannot meet both bounds' % (name, p0 / np.sqrt(e0)))
    return h * (0.5 * (lo + hi))


def check(h, name):
    e = float(np.sum(h.astype(np.float64) ** 2))
    peak = int(np.argmax(np.abs(h)))
    assert 0.065 <= e <= 0.102, (name, e)
    assert peak < 40 and 0.070 <= abs(h[peak]) <= 0.102, (name, peak, h[peak])
    assert np.all(np.abs(h[2042:]) < 1e-6), name


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'src', 'dsp', 'data',
                                                              'CabinetImpulseResponses.cpp')
    lines = [
        '// Generated by tools/gen_cabinet_irs.py; do not edit.',
        '// Built-in cabinet responses, 2048 samples at 48 kHz each.',
        '#include "CabinetImpulseResponses.h"',
        '',
        'namespace plumo::CabinetSpace {',
        '',
    ]
    for name, array, series, count, size, horn in CABINETS:
        h = scale_into_bounds(cabinet_response(name, series, count, size, horn), name).astype(np.float32)
        check(h, name)
        lines.append('// %s: %d x %d", %s series%s' % (name, count, size, series, ', horn' if horn else ''))
        lines.append('const float %s[CabinetConstant::kIrLength] = {' % array)
        for i in range(0, N, 6):
            lines.append('    ' + ' '.join('%.9ef,' % float(x) for x in h[i:i + 6]))
        lines.append('};')
        lines.append('')
    lines += [
        'const float dummy_data[CabinetConstant::kIrLength] = {};',
        '',
        'const float* const CabinetImpulseResponse[CabinetConstant::kNumTypes] = {',
    ]
    arrays = [c[1] for c in CABINETS]
    table = arrays[:13] + ['dummy_data'] + arrays[13:] + ['dummy_data'] * 6
    for i in range(0, len(table), 4):
        lines.append('    ' + ' '.join('%s,' % a for a in table[i:i + 4]))
    lines += ['};', '', '} // namespace plumo::CabinetSpace', '']
    with open(out, 'w') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
