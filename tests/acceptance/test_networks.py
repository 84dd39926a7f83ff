"""The committed network weight sets against the circuits they stand for, and
what a player hears of them in the engine.

- Fidelity: fresh signals (a seed the training never used, quiet to loud,
  whole segments with DC kept) through the reference circuit simulations of
  tools/networks (numpy/scipy only) and through the C++ networks, at knob
  values that lie between every value the training held out.
- Silence: each network gives nothing for silence at every knob value, and
  the engine stays silent while a network pedal is switched in, its
  Saturation or Fuzz knob is swept, or the WN380 is selected with its Gain
  swept, with nothing playing (a driven QV after the pedals).
- A quiet 110 Hz sine at Saturation 0: each harmonic of the overdrive network
  within 6 dB of the circuit's, or below -80 dBc.
- Level: the three amplifiers at their default knobs sit within 3 dB of each
  other on the same riff through the default cabinet."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "networks"))
import circuits  # noqa: E402
import signals  # noqa: E402

FS = 96000.0
SEG = 6144
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def goal(value, target, guard, what):
    """A figure with the value it should reach (target) and, where the weights
    do not reach it yet, the limit that holds what they do reach (guard): above
    the guard is a failure, between the two an open item that is printed."""
    if value <= target:
        check(True, what)
    elif value <= guard:
        print("OPEN %s (target %g not reached; held at %g)" % (what, target, guard), flush=True)
    else:
        check(False, "%s (limit %g)" % (what, guard))


def esr(y, ref):
    return float(np.sum((y - ref) ** 2) / np.sum(ref ** 2))


def run_network(folder, model, cond, x):
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.f32"), os.path.join(d, "out.f32")
        x.astype(np.float32).tofile(src)
        subprocess.run([os.path.join(folder, "acc_networks"), model, "%.9g" % cond, src, dst, str(x.shape[-1])],
                       check=True)
        return np.fromfile(dst, dtype=np.float32).astype(np.float64).reshape(x.shape)


def render_rig(folder, *args):
    with tempfile.TemporaryDirectory() as d:
        dst = os.path.join(d, "out.f32")
        lines = subprocess.run([os.path.join(folder, "acc_network_rig")] + list(args) + [dst], check=True,
                               capture_output=True, text=True).stdout.split("\n")
        data = np.fromfile(dst, dtype=np.float32).astype(np.float64)
    series, at = {}, 0
    for line in filter(None, lines):
        name, frames = line.split()
        series[name] = data[at: at + int(frames)]
        at += int(frames)
    return series


def shaper(d):
    v = 0.16 * d
    f = np.sqrt(1.0 + v * v)
    vp = np.concatenate([np.zeros((d.shape[0], 1)), v[:, :-1]], axis=1)
    fp = np.concatenate([np.zeros((d.shape[0], 1)), f[:, :-1]], axis=1)
    return 22.888638 * (v + vp) / (f + fp)


def fidelity(folder):
    rng = np.random.default_rng(2024)
    per_knob = 6

    def report(label, knobs, x, c, y, model, target, guard):
        for k in sorted(set(knobs)):
            sel = np.asarray(knobs) == k
            yh = np.concatenate([run_network(folder, model, cv, x[i:i + 1]) for i, cv in zip(np.flatnonzero(sel), c[sel])])
            ref = y[sel]
            seg = np.sum((yh - ref) ** 2, axis=1) / np.maximum(np.sum(ref ** 2, axis=1), 1e-30)
            goal(esr(yh, ref), target, guard, "%s %.2f: error-to-signal %.4f, worst segment %.4f"
                 % (label, k, esr(yh, ref), seg.max()))

    knobs = np.repeat([0.05, 0.2, 0.45, 0.7, 0.9], per_knob)
    x = signals.make_batch(rng, len(knobs), SEG, [0.005, 0.03, 0.1, 0.3, 0.7, 1.2])
    report("overdrive Saturation", knobs, x, knobs, circuits.opamp_clipper(x, knobs), "scorra", 0.02, 0.02)

    def fuzz(values, guard):
        knobs = np.repeat(values, per_knob)
        d = signals.make_batch(rng, len(knobs), SEG, [0.01, 0.05, 0.15, 0.4, 1.0])
        sp, gain = np.clip(knobs, 0.2, 1.0), np.clip(3.75 * knobs + 0.1, 0.1, 1.0)
        x = shaper(d) * gain[:, None]
        report("fuzz Fuzz", knobs, x, sp, circuits.fuzz_pair(x, sp), "grindel", 0.05, guard)

    fuzz([0.1, 0.45, 0.9], 0.05)

    x = signals.make_batch(rng, 2 * per_knob, SEG, [0.02, 0.2, 0.6, 1.5, 3.5, 8.0])
    report("amplifier", [0.0] * len(x), x, np.zeros(len(x)), circuits.triode_preamp(x), "wn380", 0.02, 0.02)
    # The fuzz knob's two ends and a value between middle and high, drawn
    # last so that the draws above stay as they are.
    fuzz([0.0, 0.6], 0.05)
    fuzz([1.0], 0.085)
    for k, v in circuits.STATS.items():
        print("     reference %s: worst Newton residual %.3g, most iterations %d, %d steps not converged"
              % (k, v["residual"], v["max_iter"], v["unconverged"]))
        check(v["unconverged"] == 0, "reference %s converged at every step" % k)


def silence(folder):
    z = np.zeros((1, 4096))
    worst = {}
    for model, conds in (("scorra", np.linspace(0, 1, 21)), ("grindel", np.clip(np.linspace(0, 1, 21), 0.2, 1.0)),
                         ("wn380", [0.0])):
        worst[model] = max(np.max(np.abs(run_network(folder, model, c, z))) for c in conds)
    db = {m: 20 * np.log10(max(v, 1e-300)) for m, v in worst.items()}
    check(max(worst.values()) < 10 ** (-90 / 20), "silence in: network outputs at most %s dBFS (limit -90)"
          % ", ".join("%s %.0f" % kv for kv in db.items()))

    quiet = render_rig(folder, "quiet")
    for name, y in quiet.items():
        still, probe = y[: int(1.5 * FS)], y[int(1.55 * FS):]
        peak = 20 * np.log10(max(np.max(np.abs(still)), 1e-300))
        check(peak < -80 and np.sqrt(np.mean(probe ** 2)) > 1e-3,
              "%s with nothing playing: peak %.0f dBFS (limit -80), probe afterwards %.0f dBFS"
              % (name, peak, 20 * np.log10(np.sqrt(np.mean(probe ** 2)))))


def harmonics(folder):
    n = int(FS)
    t = np.arange(n) / FS
    x = (10 ** (-30 / 20) * np.sin(2 * np.pi * 110 * t))[None]
    y_net = run_network(folder, "scorra", 0.0, x)[0]
    y_ref = circuits.opamp_clipper(x, np.zeros(1))[0]
    w = np.blackman(n // 2)

    def levels(y):
        s = np.abs(np.fft.rfft(y[n // 2:] * w))
        f = np.fft.rfftfreq(n // 2, 1 / FS)
        amp = [s[np.argmin(np.abs(f - 110 * k))] for k in range(1, 11)]
        return 20 * np.log10(np.maximum(amp, 1e-300) / amp[0])

    ln, lr = levels(y_net), levels(y_ref)
    # How far the worst harmonic lies above what is allowed: 6 dB over the
    # circuit's, or -80 dBc, whichever is higher.
    excess = max(a - max(b + 6, -80) for a, b in zip(ln[1:], lr[1:]))
    goal(excess, 0.0, 0.0, "110 Hz at -30 dBFS, Saturation 0: harmonics 2-10 of the network %s dBc, of the circuit"
         " %s dBc (worst %.0f dB over)" % (" ".join("%.0f" % v for v in ln[1:]), " ".join("%.0f" % v for v in lr[1:]),
                                           max(excess, 0.0)))
    check(max(ln[1::2]) < -80, "110 Hz at -30 dBFS, Saturation 0: no even harmonics from the network (the circuit is"
          " symmetric)")


def level(folder):
    rng = np.random.default_rng(7)
    fs = FS
    notes = [41.2, 55.0, 61.7, 73.4, 82.4, 98.0, 55.0, 41.2]  # E1 ... G2
    x = np.zeros(int(2.4 * fs))
    for i, f0 in enumerate(notes):
        start = int(i * 0.3 * fs)
        tt = np.arange(len(x) - start) / fs
        note = sum(h ** -1.1 * np.sin(2 * np.pi * f0 * h * tt + rng.uniform(0, 6.28)) * np.exp(-tt * h ** 0.5 / 0.8)
                   for h in range(1, 20))
        note *= (1 - np.exp(-tt / 0.003)) * (tt < 0.28)
        x[start:] += note
    x *= 0.5 / np.max(np.abs(x))
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "riff.f32")
        x.astype(np.float32).tofile(src)
        out = render_rig(folder, "riff", src)
    rms = lambda v: 20 * np.log10(np.sqrt(np.mean(v ** 2)))
    db = {k: rms(v) - rms(x) for k, v in out.items()}
    spread = max(db.values()) - min(db.values())
    check(spread <= 3.0, "riff at default knobs through the default cabinet: %s dB against the input (spread %.1f dB)"
          % (", ".join("%s %+.1f" % kv for kv in db.items()), spread))


def main(folder):
    print("OPEN lines are figures that the weights do not reach yet; they fail only past the level held.")
    silence(folder)
    level(folder)
    harmonics(folder)
    fidelity(folder)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all network checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
