"""Independent checks of the fuzz: the tone network's figures on rendered
impulse responses, the Blend 0 dry gain, silence, the mono lane, distortion
and the Level law on a 55 Hz tone."""

import numpy as np

from drive_support import Checks, Rendered, db, dc_blocker, fundamental, input_low_pass, response, rms, thd

r = Rendered("acc_grindel")
c = Checks()

# Tone network: flat at half the input at 0.5; treble cut at 0, bass cut at 1
# (the knob ends reach the pot as 0.0001 and 0.9999).
h = r("tone_0.5")
worst = max(abs(abs(response(h, f)) - 0.5) for f in (0, 20, 100, 1000, 5000, 10000, 20000, 40000))
c.true("tone 0.5 flat at x0.5", worst < 1e-4, f"(worst deviation {worst:.1e})")
c.near("tone 0 at 0 Hz (dB)", db(response(r("tone_0"), 0.0)), -1.9, 0.1)
c.near("tone 0 at 10 kHz (dB)", db(response(r("tone_0"), 10000.0)), -17.8, 0.2)
c.near("tone 1 at 0 Hz (dB)", db(response(r("tone_1"), 0.0)), -14.0, 0.2)
c.near("tone 1 at 30 kHz (dB)", db(response(r("tone_1"), 30000.0)), 0.0, 0.1)

# Blend 0: only the dry path, 2.5 x 1.5 x Level = 1.875 at the default Level.
x, y = r("blend0_in"), r("blend0_out")
c.near("blend 0 dry gain at 1 kHz", rms(y) / rms(x), 1.875, 0.005)

# Silence after a loud tone.
tail = r("pedal_then_silence")[-48000:]
c.silent("silence in gives silence out", tail)

# Mono: lane 1 skips only the network. With Tone 0.5 (flat x0.5), Fuzz 1
# (pre-gain 1), Blend 1 and Level 0.5 it is the shaped input x -0.6966198 x 0.5 x 0.75.
x, y = r("mono_in"), r("mono_lane1")
d = input_low_pass(x)
v = 0.16 * d
f = np.sqrt(1.0 + v * v)
vp = np.concatenate(([0.0], v[:-1]))
fp = np.concatenate(([0.0], f[:-1]))
shaped = 22.888638 * (v + vp) / (f + fp)
expected = dc_blocker(shaped * -0.6966198 * 0.5 * 0.75)
c.true("mono lane 1 is shaped, toned, blended and levelled without the network",
       np.max(np.abs(y - expected)) < 1e-4, f"(max deviation {np.max(np.abs(y - expected)):.1e})")

# As heard: harmonic content with the Fuzz knob on a 55 Hz tone.
thds = [thd(r(f"pedal_fuzz{s:g}"), 55) for s in (0.0, 0.25, 0.5, 0.75, 1.0)]
print("THD by Fuzz 0..1:", " ".join(f"{t * 100:.1f}%" for t in thds))
c.true("THD rises with Fuzz", all(b > a for a, b in zip(thds, thds[1:])))

# Level follows its law: output proportional to 1.5 x Level.
ref = fundamental(r("pedal_level0.5"), 55)
for pos in (0.25, 1.0):
    c.near(f"output at level {pos:g} relative to 0.5", fundamental(r(f"pedal_level{pos:g}"), 55) / ref, pos / 0.5,
           0.001 * pos / 0.5)

c.finish()
