"""Independent checks of the distortion pedal: section responses measured on
rendered impulse responses, the rail bound, silence, and what a player hears
(distortion rising with Gain, level following Master)."""

import numpy as np

from drive_support import Checks, Rendered, db, response, rms, thd

r = Rendered("acc_brashford")
c = Checks()

# Gain/shape stage: inverting, DC gain -(Rg + 102k) / (110k - Rg) whatever the
# shape; the shape pot sets the mid-band lift at full gain.
for gain in (0.0, 0.5, 1.0):
    rg = 100000.0 * gain
    expected = -(rg + 102000.0) / (110000.0 - rg)
    for shape in (0, 1):
        h = r(f"gainshape_g{gain:g}_s{shape}")
        c.true(f"gain stage linear at gain {gain:g}", np.max(np.abs(h)) < 4.5)
        c.near(f"gain stage DC gain, gain {gain:g} shape {shape}", response(h, 0.0, 1e-5).real, expected,
               0.002 * abs(expected))
c.near("gain stage at 500 Hz, gain 1 shape 0 (dB)", db(response(r("gainshape_g1_s0"), 500.0, 1e-5)), 41.0, 1.0)
c.near("gain stage at 500 Hz, gain 1 shape 1 (dB)", db(response(r("gainshape_g1_s1"), 500.0, 1e-5)), 60.0, 1.0)

# Master: DC gain -Rm (133.2k - Rm) / S from the volume pot's resistances.
for m in (0.25, 0.5, 1.0):
    rm = 100000.0 * m
    s = 3.32e9 * (1.0 - m) + 33200.0 * (133200.0 - rm)
    c.near(f"master DC gain at {m:g}", response(r(f"master_m{m:g}"), 0.0).real, -rm * (133200.0 - rm) / s, 0.002)
c.near("master 1 DC gain, figure", response(r("master_m1"), 0.0).real, -3.01, 0.01)
c.near("master 0.5 DC gain, figure", response(r("master_m0.5"), 0.0).real, -0.94, 0.01)

# Output coupling: blocks DC, passes 10 Hz and up within 0.05 dB.
h = r("coupling")
c.true("coupling blocks DC", db(response(h, 0.0)) < -40.0, f"({db(response(h, 0.0)):.1f} dB)")
worst = max(abs(db(response(h, f))) for f in (10, 20, 55, 200, 1000, 5000, 20000, 40000))
c.true("coupling flat from 10 Hz", worst <= 0.05, f"(worst {worst:.3f} dB)")

# Rail clipper: never beyond +-4.5 for a 4.65 sine at 41 Hz, slow ramps
# through 3.9..4.1 and steps of a few units in the last place through 4.5, and equal to the clip of the input where it moves slowly.
x, y = r("railclip_in"), r("railclip_out")
c.true("rail clipper bound", np.max(np.abs(y)) <= 4.5, f"(max {np.max(np.abs(y)):.9f})")
mid = np.abs(np.diff(x, prepend=0.0)) < 1e-3
c.true("rail clipper follows the clip on slow inputs",
       np.max(np.abs(y[mid] - np.clip(x[mid], -4.5, 4.5))) < 1e-3)
c.true("pedal output bound at full drive, huge input", np.max(np.abs(r("pedal_huge"))) <= 4.5)

# Silence after one second of loud tone: gone after the transients.
c.silent("silence in gives silence out", r("pedal_then_silence")[-48000:])

# As heard: harmonic content rises with Gain on a 55 Hz tone.
thds = [thd(r(f"pedal_gain{g:g}"), 55) for g in (0.0, 0.25, 0.5, 0.75, 1.0)]
print("THD by Gain 0..1:", " ".join(f"{t * 100:.1f}%" for t in thds))
c.true("THD rises with Gain", all(b > a for a, b in zip(thds, thds[1:])))
c.true("Gain 1 is clearly distorted", thds[-1] > 0.2)

# Level follows the Master law: output ratios equal the DC-gain ratios.
def master_gain(m):
    rm = 100000.0 * m
    return rm * (133200.0 - rm) / (3.32e9 * (1.0 - m) + 33200.0 * (133200.0 - rm))
ref = rms(r("pedal_master0.5"))
for m in (0.25, 1.0):
    c.near(f"level ratio master {m:g} / 0.5 (dB)", db(rms(r(f"pedal_master{m:g}")) / ref),
           db(master_gain(m) / master_gain(0.5)), 0.3)

c.finish()
