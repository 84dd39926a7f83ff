#!/usr/bin/python3
"""Generates the nineteen built-in cabinet impulse responses (2048 samples at
48 kHz) from a small physical model and writes them as C++ data.

Per cabinet, from its name (series, speaker count, speaker size in inches):
- the box: a sealed (second-order) or ported (fourth-order) low cut at a
  resonance set by the cone size and lowered by the larger box of more speakers,
  the cones' mutual coupling in the low end, and the first internal standing
  wave of the box's height;
- the cone: break-up peaks and a dip whose frequencies scale with the cone size,
  a mass roll-off above them, and a seeded ripple for the cone's irregularities;
- a horn tweeter on the cabinets that carry one;
- the microphone: 4 cm in front of the first speaker; every further speaker
  arrives later and quieter, low-passed by its off-axis directivity, which gives
  the comb filtering of multi-speaker cabinets; a weak floor reflection.
The single-speaker response is made minimum phase; the speakers are summed with
their true delays; the tail is tapered to zero before sample 2042 and the whole
response scaled so that its energy lies in 0.065-0.102 and its largest sample
(0.070-0.102 in magnitude) within the first 40 samples.

Series voicing: WN modern ported cabinets (tight lows, scooped low mids, bright
break-up), JM vintage sealed cabinets with paper cones (low bump, mid hump,
early roll-off), XF sealed hi-fi cabinets with a horn (flat, extended top).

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

# Cone size: box resonance (Hz), first break-up peak (Hz), mass roll-off (Hz).
CONE = {10: (72.0, 2500.0, 3600.0), 12: (60.0, 2000.0, 3300.0), 15: (46.0, 1400.0, 2600.0)}

SERIES = {
    #      ported, Q,    low-mid (Hz, dB), mid (Hz, dB), break-up dB, roll-off scale, roll-off order
    'WN': dict(ported=True, q=0.71, lowmid=(350.0, -2.5), mid=(1200.0, 1.0), breakup=5.0, roll=1.0, order=4),
    'JM': dict(ported=False, q=1.05, lowmid=(180.0, 1.5), mid=(800.0, 3.0), breakup=3.0, roll=0.82, order=5),
    'XF': dict(ported=False, q=0.75, lowmid=(250.0, 0.0), mid=(1000.0, 0.5), breakup=2.0, roll=1.0, order=4),
}

F = np.fft.rfftfreq(NFFT, 1.0 / FS)
F[0] = 1e-3


def bump(f0, gain_db, octaves):
    return gain_db * np.exp(-0.5 * (np.log2(F / f0) / octaves) ** 2)


def highpass2(fc, q):
    s = 1j * F / fc
    return np.abs(s * s / (s * s + s / q + 1.0))


def lowpass(fc, order):
    return 1.0 / np.sqrt(1.0 + (F / fc) ** (2 * order))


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
    fb, f1, fh = CONE[size]
    v = SERIES[series]
    fb = fb * count ** -0.2
    radius = 0.5 * size * 0.0254 * 0.85

    # Box.
    if v['ported']:
        box = highpass2(fb, 0.54) * highpass2(fb, 1.31)
    else:
        box = highpass2(fb, v['q'])
    db = 20.0 * np.log10(np.maximum(box, 1e-12))
    # Cabinet body and cone.
    db += bump(*v['lowmid'], 0.8)
    db += bump(*v['mid'], 0.9)
    db += bump(f1, v['breakup'], 0.25)
    db += bump(f1 * 1.65, 0.7 * v['breakup'], 0.18)
    db += bump(f1 * 1.3, -4.0, 0.12)
    db += bump(f1 * 2.4, 0.5 * v['breakup'], 0.15)
    # Panel and port resonances: narrow, they ring for a few milliseconds.
    db += 3.0 / (1.0 + (F / 220.0) ** 2)  # the weight of the low end
    db += bump(2.6 * fb, 3.0, 0.12)
    db += bump(5.3 * fb, 2.0, 0.08)
    if count >= 2:
        db += bump(105.0, 0.8 + 0.35 * count, 0.7)  # mutual coupling of the cones
    # The box's first internal standing wave, from its height.
    rows = 1 if count == 1 else (2 if count <= 4 else 4)
    box_height = rows * (size * 0.0254 + 0.045) + 0.12
    db += bump(C_SOUND / (2.0 * box_height), 2.5, 0.1)
    db += bump(C_SOUND / box_height, -2.0, 0.08)
    # Cone irregularities: a smooth seeded ripple above 400 Hz.
    centres = np.exp(rng.uniform(np.log(400.0), np.log(9000.0), 14))
    for c in centres:
        db += bump(c, rng.uniform(-1.2, 1.2), rng.uniform(0.05, 0.15))
    mag = 10.0 ** (db / 20.0) * lowpass(fh * v['roll'], v['order'])
    if horn:
        hp = highpass2(4500.0, 0.7) ** 2
        lp = lowpass(13000.0 if series == 'XF' else 10000.0, 4)
        mag = mag + 0.14 * hp * lp
    mag = mag * lowpass(19000.0, 8)  # the microphone
    single = minimum_phase(mag)

    # Every speaker with its distance, level and directivity.
    mic = np.array([0.012 if name != 'JM110' else 0.0, 0.02 if name != 'JM110' else 0.0])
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
    lo = max(np.sqrt(0.067 / e0), 0.072 / p0)
    hi = min(np.sqrt(0.1 / e0), 0.1 / p0)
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
