"""The committed network weight sets against the circuits they stand for.

Fresh signals (a seed the training never used) go through the reference
circuit simulations of tools/networks (numpy/scipy only) and through the C++
networks; the error-to-signal ratio, DC removed, must stay low at every
trained knob setting. The limits sit above what training reached on its own
held-out set (overdrive 0.002-0.005, amplifier 0.013, fuzz 0.02-0.14 with the
largest at full Fuzz, where single segments of this small set reach 0.7) and
far below what a wrong table layout or conditioning gives (about 1 or more)."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "networks"))
import circuits  # noqa: E402
import signals  # noqa: E402

SEG = 4096
COUNT = 6
WARMUP = 512


def esr(y, ref):
    y = y[:, WARMUP:] - y[:, WARMUP:].mean(axis=1, keepdims=True)
    r = ref[:, WARMUP:] - ref[:, WARMUP:].mean(axis=1, keepdims=True)
    return float(np.sum((y - r) ** 2) / np.sum(r ** 2))


def run(folder, model, cond, x):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.f32"), os.path.join(d, "out.f32")
        x.astype(np.float32).tofile(src)
        subprocess.run([os.path.join(folder, "acc_networks"), model, "%.9g" % cond, src, dst, str(SEG)], check=True)
        return np.fromfile(dst, dtype=np.float32).astype(np.float64).reshape(x.shape)


def shaper(d):
    v = 0.16 * d
    f = np.sqrt(1.0 + v * v)
    vp = np.concatenate([np.zeros((d.shape[0], 1)), v[:, :-1]], axis=1)
    fp = np.concatenate([np.zeros((d.shape[0], 1)), f[:, :-1]], axis=1)
    return 22.888638 * (v + vp) / (f + fp)


def main(folder):
    rng = np.random.default_rng(2024)
    failures = []
    report = []

    def check(label, value, limit):
        report.append("%s: %.4f (limit %.2f)" % (label, value, limit))
        if not value < limit:
            failures.append(label)

    for s in (0.0, 0.5, 1.0):
        x = signals.make_batch(rng, COUNT, SEG, [0.03, 0.1, 0.3, 0.7, 1.2])
        check("overdrive S=%.2f" % s, esr(run(folder, "scorra", s, x), circuits.opamp_clipper(x, np.full(COUNT, s))), 0.02)
    for z in (0.0, 0.5, 1.0):
        d = signals.make_batch(rng, COUNT, SEG, [0.05, 0.15, 0.4, 1.0])
        sp, gain = min(max(z, 0.2), 1.0), min(max(3.75 * z + 0.1, 0.1), 1.0)
        x = shaper(d) * gain
        check("fuzz Fuzz=%.2f" % z, esr(run(folder, "grindel", sp, x), circuits.transistor_fuzz(x, np.full(COUNT, sp))), 0.5)
    x = signals.make_batch(rng, COUNT, SEG, [0.05, 0.2, 0.6, 1.5, 3.5])
    check("amplifier", esr(run(folder, "wn380", 0.0, x), circuits.triode_preamp(x)), 0.05)

    print("\n".join(report))
    if failures:
        print("too far from the circuit: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
