"""Attack and release of the compressor pedals, measured on rendered level
steps. The per-frame gain reduction after a step approaches its new value
along the sum of the detector's one-pole decay and the two fast smoothing
stages; well after the step only the detector's pole is left, so the slope of
the remaining distance in dB gives the detector's time (60 dB of decay in T ms)
independently of how the model computes it."""
import os
import subprocess
import sys

import numpy as np

RATE = 96000
LOW, HIGH = 48000, 192000

# case: (detector attack ms, detector release ms, settled reduction at 0 dB)
# The detector times are the knob times less the two 1 ms smoothing stages.
EXPECTED = {
    "wn260": (8.0, 348.0, 24.0),                        # Comp 0.5: T -24 dB, limiting
    "hvn_attack0": (8.0, 348.0, None),                   # Attack 0: 10 ms
    "hvn_attack1": (198.0, 348.0, None),                 # Attack 1: 200 ms
    "dlx_fast": (8.0, 38.0, 29.333333),                  # Attack 0, Release 0 (40 ms), limiting
    "dlx_slow": (198.0, 1098.0, 29.333333),              # Attack 1, Release 1 (1100 ms)
    "dlx_default": (0.1 * 190 + 10 - 2, 0.3 * 1060 + 40 - 2, None),
}


def decay_time_ms(curve, lag=96):
    """60 dB time of the slowest pole of a curve settling to an unknown value.
    The change over a fixed lag, curve[n + lag] - curve[n], is proportional to
    the remaining distance and needs no settled value (single-precision
    smoothers with coefficients near 1 stop a hair short of their target).
    Fitted where that change lies 20 dB to 50 dB below its initial size."""
    change = np.abs(curve[lag:] - curve[:-lag])
    db = 20 * np.log10(np.maximum(change, 1e-30))
    start = db[0]
    lo = np.argmax(db < start - 20)
    hi = np.argmax(db < start - 50)
    if lo == 0 or hi <= lo + 10:
        return float("nan")
    t = np.arange(lo, hi)
    slope = np.polyfit(t, db[lo:hi], 1)[0]  # dB per frame
    return -60.0 / slope / RATE * 1000.0


def main(folder):
    out = subprocess.run([os.path.join(folder, "acc_compressor_steps"), folder], check=True,
                         capture_output=True, text=True).stdout
    cases = [line.split()[0] for line in out.splitlines()]
    failures = []
    for case in cases:
        gr = np.fromfile(os.path.join(folder, f"steps_{case}.f32"), dtype=np.float32).astype(float)
        attack_ms, release_ms, settled = EXPECTED[case]
        if np.max(np.abs(gr[:LOW])) != 0.0:
            failures.append(f"{case}: reduction before the step at -60 dB")
        final = gr[LOW + HIGH - 1]
        if settled is not None and abs(final - settled) > 0.01:
            failures.append(f"{case}: settled reduction {final:.4f} dB, expected {settled}")
        up = decay_time_ms(gr[LOW:LOW + HIGH])
        down = decay_time_ms(gr[LOW + HIGH:])
        print(f"{case}: settled {final:.3f} dB, attack {up:.2f} ms (expected {attack_ms}), "
              f"release {down:.2f} ms (expected {release_ms})")
        if not abs(up - attack_ms) <= 0.01 * attack_ms:
            failures.append(f"{case}: attack {up:.3f} ms, expected {attack_ms}")
        if not abs(down - release_ms) <= 0.01 * release_ms:
            failures.append(f"{case}: release {down:.3f} ms, expected {release_ms}")
        # The reduction never overshoots its settled value and falls back to 0.
        if np.max(gr[LOW:LOW + HIGH]) > final + 1e-3:
            failures.append(f"{case}: overshoot during attack")
        if gr[-1] > 1e-3:
            failures.append(f"{case}: reduction left after the release: {gr[-1]}")
    if len(cases) != len(EXPECTED):
        failures.append(f"rendered cases {cases}")
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
