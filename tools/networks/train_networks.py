"""Trains the three recurrent circuit networks against reference circuit
simulations and writes their weight sets as C++ data.

  /usr/bin/python3 tools/networks/train_networks.py [NAME ...] [--steps N]
        [--threads T] [--minutes M] [--harmonics W] [--focus P]
        [--segments K] [--high-knobs S] [--top-knobs S] [--evaluate]

NAME is ScorraSaturationModel, GrindelModel or WN380Model (default: all).
For each network: render training and held-out signals (signals.py: notes,
sweeps, bursts at quiet to loud levels, silent segments and notes that stop)
through the circuit it stands for (circuits.py, solved to convergence at four
times the rate and band-limited) with a knob value drawn per segment, train
the exact forward pass of the network in torch (each block's state recurrence
is linear: a first-order filter per state over whole sequences, in double
precision, whose gradient is the same filter run backwards) from the
committed weights, and write src/dsp/data/NAME.{h,cpp}
and the forward-pass check data tests/dsp/data/NAMEReference.h. The loss is
the mean (or with --focus P the power mean of order P, which weighs the worst
segments more) of the segments' own error-to-signal ratios over the full
segment with DC kept, plus the squared offset of each; the fuzz's can also
count the harmonics and total distortion of steady bass tones against its
circuit's (--harmonics), and --high-knobs S redraws a share S of the
training segments' knob values from the upper half of the knob and
--top-knobs S sets a share S of them to the knob's top; the
overdrive's also counts what of steady sines at Saturation 0 is not linear in
the level (its circuit makes no harmonics there, so only block 0 acts at that
setting, in its activations' linear range: see structure and linear_path).

Silence in gives exactly nothing out, by construction rather than by
training: the overdrive has no biases (its circuit is symmetric); the
amplifier's second layer cancels what its first layer's bias gives at rest;
the fuzz keeps its fixed block-0 offsets in four residual features whose
readout sums to zero, only block 1 reads them (as the operating point of its
activations, which makes the fuzz asymmetric) and cancels its own output at
rest, and no block's state reads them. The held-out report covers fresh
seeds, knob values between the trained ones, full-length segments with DC
kept, silence at every knob value, and the reference circuits' worst Newton
residual and iteration count. --evaluate only re-checks the committed
weights. Fixed seeds; a run bounded by --steps with one thread reproduces its
weights (runs bounded by --minutes stop where the machine's speed lets them).
Needs Debian's python3-torch (not a build dependency).

The committed weights come from, in this order (one thread each, starting
from the weight sets committed before):
  ScorraSaturationModel --minutes 44          (3132 steps)
  WN380Model --minutes 44 --readout-scale 9.2 (2096 steps; the reference's
                                               level had risen by 9.2)
  GrindelModel --minutes 40                   (1182 steps)
  ScorraSaturationModel --minutes 31 --lr-scale 0.3
  WN380Model --minutes 31 --lr-scale 0.3
  GrindelModel --minutes 22 --lr-scale 0.5
  WN380Model --steps 0 --readout-scale 1.2446 (the reference's output scale
                                               from 0.184 to 0.229: level)
  WN380Model --steps 0 --readout-scale 0.94323 (and to 0.216)
  ScorraSaturationModel --minutes 95 --threads 2 --linear-start
                                              (5238 steps; gain path at
                                               Saturation 0, linearity term)
  WN380Model --minutes 90 --threads 2 --lr-scale 0.5
                                              (4213 steps on segments of
                                               8192 frames: on 2048 its
                                               error grew past the 4096th)
  GrindelModel --minutes 95 --threads 3     (4946 steps; lower error, but
                                              its distortion fell at high Fuzz)
  GrindelModel --minutes 85 --threads 4 --lr-scale 0.5 --harmonics 0.1
                                             (1927 steps, with the harmonic
                                              term before it had its total
                                              distortion part)
  GrindelModel --minutes 30 --threads 4 --lr-scale 0.3 --harmonics 0.3
                                             (660 steps)
  GrindelModel --minutes 110 --threads 4 --lr-scale 0.5 --harmonics 0.3
                                             (1518 steps on segments of
                                              8192 frames: on 2048 its
                                              error grew along held notes)
  GrindelModel --minutes 100 --threads 4 --lr-scale 0.6 --harmonics 0.3
                                             (1351 steps, the first 100 on a
                                              rising learning rate, which the
                                              runs above did not have)
  GrindelModel --minutes 88 --threads 4 --lr-scale 0.6 --harmonics 0.3
               --segments 576 --focus 2      (1160 steps on twice the
                                              segments; the loss the root
                                              mean square of their errors)
  GrindelModel --minutes 100 --threads 4 --lr-scale 0.6 --harmonics 0.3
               --segments 576 --focus 3      (1367 steps; the cubic mean
                                              of the errors did better at
                                              every knob than the square)
  GrindelModel --minutes 100 --threads 2 --lr-scale 0.6 --harmonics 0.3
               --segments 576 --focus 4      (2834 steps, the first run with
                                              the recurrence as a filter;
                                              the order-4 mean did best at
                                              the highest Fuzz)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.8 --harmonics 0.3
               --segments 576 --focus 4      (3011 steps; at scale 0.6, with
                                              order 6 or on 768 segments it
                                              did less well at high Fuzz)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.8 --harmonics 0.3
               --segments 576 --focus 4 --high-knobs 0.3
                                             (3095 steps; without the upper
                                              half's share, at scale 1.0 or
                                              order 5 it did less well at
                                              middle and high Fuzz)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.6 --harmonics 0.3
               --segments 576 --focus 4 --high-knobs 0.3
                                             (run twice, 3154 and 3152
                                              steps; at scale 0.4 or 0.8,
                                              with a share of 0.35, 0.4 or
                                              0.5, or order 5 it did less
                                              well at middle or high Fuzz)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.6 --harmonics 0.2
               --segments 576 --focus 4 --high-knobs 0.3
                                             (2782 steps; lower error at
                                              every knob than the recipe
                                              above again, at scale 0.5 or
                                              with a share of 0.35)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.6 --harmonics 0.15
               --segments 576 --focus 4 --high-knobs 0.3
                                             (run twice, 3045 and 3145
                                              steps; lowest error at its
                                              worst knob value, against the
                                              0.2 recipe again, at scale 0.7,
                                              with a share of 0.35 or with a
                                              harmonic weight of 0.1)
  GrindelModel --minutes 100 --threads 2 --lr-scale 0.5 --harmonics 0.15
               --segments 576 --focus 4 --high-knobs 0.3 --top-knobs 0.15
                                             (2914 steps; error at Fuzz 1
                                              from 0.126 to 0.095; at scale
                                              0.6 with a top share of 0.1 it
                                              did less well there, on 640
                                              segments or with a top share of
                                              0.2 it passed 0.05 at middle or
                                              high Fuzz)
  GrindelModel --minutes 110 --threads 2 --lr-scale 0.5 --harmonics 0.15
               --segments 576 --focus 4 --high-knobs 0.3 --top-knobs 0.2
                                             (3248 steps; error at Fuzz 1
                                              from 0.095 to 0.079; at scale
                                              0.4, or at 0.3 with a top share
                                              of 0.25, it did a little less
                                              well there; at scale 0.4 on 640
                                              segments it reached 0.075 with
                                              no margin left at Fuzz 0.45)
"""
import argparse
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import torch
from scipy.signal import lfilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import circuits  # noqa: E402
import netdef  # noqa: E402
import signals  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA_DIR = os.path.join(ROOT, "src", "dsp", "data")
SEG = 2048        # training segments (unless a network's setup says "seg")
SEG_TEST = 8192   # held-out segments: whole notes

SETUP = {
    "ScorraSaturationModel": dict(seed=21, in_scale=36.948715, out_scale=0.060663737,
                                  levels=[0.003, 0.01, 0.03, 0.1, 0.3, 0.7, 1.2],
                                  train=320, test=48, batch=16, lr=1e-3),
    "GrindelModel": dict(seed=22, in_scale=1.0, out_scale=1.0,
                         levels=[0.005, 0.02, 0.05, 0.15, 0.4, 1.0],
                         train=288, test=48, batch=6, lr=1e-3, seg=8192),
    "WN380Model": dict(seed=23, in_scale=1.0, out_scale=1.0,
                       levels=[0.01, 0.05, 0.2, 0.6, 1.5, 3.5, 8.0],
                       train=320, test=48, batch=6, lr=1e-3, seg=8192),
}
WARMUP_STEPS = 100
# Held-out knob values lie between the trained grid points of earlier runs.
TEST_KNOBS = [0.0, 0.1, 0.35, 0.6, 0.85, 1.0]


def grindel_shaper(d):
    """The fuzz's input shaper: 22.888638 times the anti-aliased v / sqrt(1 + v^2)
    of v = 0.16 d (first frame against zero history)."""
    v = 0.16 * d
    f = np.sqrt(1.0 + v * v)
    vp = np.concatenate([np.zeros((d.shape[0], 1)), v[:, :-1]], axis=1)
    fp = np.concatenate([np.zeros((d.shape[0], 1)), f[:, :-1]], axis=1)
    return 22.888638 * (v + vp) / (f + fp)


def fuzz_conditioning(z):
    return np.clip(z, 0.2, 1.0), np.clip(3.75 * z + 0.1, 0.1, 1.0)


def render(name, rng, count, knobs=None, T=SEG, high=0.0, top=0.0):
    """(network inputs, conditioning values, reference outputs, knob values).
    Training draws one knob value per segment; held-out sets give each of
    TEST_KNOBS an equal share."""
    cfg = SETUP[name]
    d = signals.make_batch(rng, count, T, cfg["levels"], silent=0.06, gaps=0.25)
    if knobs is None:
        k = rng.uniform(0.0, 1.0, count)
        k[rng.uniform(size=count) < 0.1] = 0.0
        k[rng.uniform(size=count) < 0.1] = 1.0
        if high:
            # Redraw a share of the segments from the upper half of the knob.
            sel = rng.uniform(size=count) < high
            k[sel] = rng.uniform(0.5, 1.0, sel.sum())
        if top:
            k[rng.uniform(size=count) < top] = 1.0
    else:
        k = np.resize(np.asarray(knobs, np.float64), count)
    if name == "ScorraSaturationModel":
        x, c = d, k
        y = circuits.opamp_clipper(x, c)
    elif name == "GrindelModel":
        s, gain = fuzz_conditioning(k)
        x, c = grindel_shaper(d) * gain[:, None], s
        y = circuits.fuzz_pair(x, c)
    else:
        # The amplifier's network sits after a bright front end: tilt some
        # segments toward the treble.
        x = d.copy()
        for i in range(count):
            peak = np.max(np.abs(x[i]))
            x[i] = x[i] + rng.uniform(0.0, 24.0) * np.diff(x[i], prepend=0.0)
            x[i] *= peak / (np.max(np.abs(x[i])) + 1e-12)
        c = np.zeros(count)
        k = np.full(count, np.nan)
        y = circuits.triode_preamp(x)
    return x, c, y, k


def shift(a):
    """a delayed by one frame along the last (time) axis, zero first."""
    return torch.nn.functional.pad(a, (1, 0))[..., :-1]


class LinearRecurrence(torch.autograd.Function):
    """x_t = lam * x_(t-1) + s_t from x_(-1) = 0, for s of shape (N, B, T)
    with one lam per state: a first-order filter per state in double
    precision. The gradient runs the same filter backwards in time."""

    @staticmethod
    def forward(ctx, s, lam):
        x = torch.from_numpy(first_order(s.detach().double().numpy(), lam.detach().double().numpy()))
        ctx.save_for_backward(x, lam)
        return x.to(s.dtype)

    @staticmethod
    def backward(ctx, g):
        x, lam = ctx.saved_tensors
        gs = first_order(g.double().numpy()[..., ::-1], lam.detach().double().numpy())[..., ::-1]
        glam = np.einsum("nbt,nbt->n", gs[..., 1:], x.numpy()[..., :-1])
        return torch.from_numpy(gs.copy()).to(g.dtype), torch.from_numpy(glam).to(lam.dtype)


def first_order(s, lam):
    x = np.empty(s.shape)

    def run(n):
        x[n] = lfilter([1.0], [1.0, -lam[n]], s[n], axis=-1)

    # The filter releases the interpreter's lock: the states in parallel.
    with ThreadPoolExecutor(torch.get_num_threads()) as pool:
        list(pool.map(run, range(len(lam))))
    return x


linear_recurrence = LinearRecurrence.apply


def forward(w, variant, x, cond, in_scale, out_scale):
    """The network of one channel over whole sequences x (B, T) with one
    conditioning value per sequence; w holds the effective tensors. Internal
    layout (features, B, T), so that every layer is one matrix product."""
    Bn, T = x.shape
    col = lambda v: v[:, None, None]
    mm = lambda m, a: torch.mm(m, a.reshape(a.shape[0], -1)).reshape(m.shape[0], Bn, T)
    xs = (x * in_scale)[None]
    u = col(w["w_in"]) * xs
    S = cond[None, :, None]
    for k, b in enumerate(w["blocks"]):
        d = xs * col(b["delta"]) if k == 0 else col(b["delta"]) * u
        state = linear_recurrence(col(b["gam"]) * mm(b["B"], u), b["lam"])
        before = mm(b["C"], shift(state)) + d
        if variant == "overdrive":
            after = mm(b["C"], state) + d
            a = after / torch.sqrt(1.0 + before * before)
            h = mm(b["W"], a) + col(b["c"])
            u = u + (S * col(b["gA"]) + col(b["gB"])) * h + (S * col(b["bA"]) + col(b["bB"]))
        elif variant == "fuzz":
            f = torch.sqrt(1.0 + before * before)
            a = (before + shift(before)) / (f + shift(f))
            h = mm(b["W"], a) + col(b["c"])
            u = 0.5 * (u + shift(u)) + (S * col(b["gA"]) + col(b["gB"])) * h + (S * col(b["bA"]) + col(b["bB"]))
        else:
            h = mm(b["W0"], before) + col(b["b0"])
            a = h / torch.sqrt(1.0 + h * h)
            u = u + mm(b["W1"], a) + col(b["b1"])
    return out_scale * torch.einsum("f,fbt->bt", w["w_out"], u)


class Network(torch.nn.Module):
    def __init__(self, name, init):
        super().__init__()
        cfg = netdef.NETWORKS[name]
        self.name, self.variant = name, cfg["variant"]
        self.lo, self.hi = cfg["lam_range"]
        P = lambda a: torch.nn.Parameter(torch.tensor(np.asarray(a, np.float64), dtype=torch.float32))
        self.w_in, self.w_out = P(init["w_in"]), P(init["w_out"])
        self.scales = {k: np.asarray(v, np.float32) for k, v in parameter_scales(name).items()}
        self.blocks = torch.nn.ModuleList()
        for b in init["blocks"]:
            m = torch.nn.Module()
            for key, val in b.items():
                if key == "lam":
                    r = np.clip((np.asarray(val, np.float64) - self.lo) / (self.hi - self.lo), 1e-6, 1 - 1e-6)
                    m.lam_raw = P(np.log(r / (1 - r)))
                else:
                    setattr(m, key, P(np.asarray(val) / self.scales.get((key, len(self.blocks)), 1.0)))
            self.blocks.append(m)
        # Fixed entries: value and mask per tensor.
        self.fixed = {}
        for key, vals in netdef.fixed_mask(name).items():
            self.fixed[key] = torch.tensor(vals, dtype=torch.float32)

    def _fix(self, t, key):
        vals = self.fixed.get(key)
        if vals is None:
            return t
        return torch.cat([vals.to(t.dtype), t[len(vals):]])

    def weights(self):
        w = {"w_in": self._fix(self.w_in, "w_in"), "w_out": self._fix(self.w_out, "w_out"), "blocks": []}
        for k, m in enumerate(self.blocks):
            b = {}
            for key, p in m.named_parameters():
                if key == "lam_raw":
                    b["lam"] = self.lo + (self.hi - self.lo) * torch.sigmoid(p)
                else:
                    scale = self.scales.get((key, k))
                    b[key] = self._fix(p if scale is None else p * torch.tensor(scale), (key, k))
            w["blocks"].append(b)
        return structure(self.name, w)


# The overdrive's path at Saturation 0: block 0's free activations stay in
# their linear range (direct input LINEAR_INPUT, no state) and are read with
# weights of about 1 / LINEAR_INPUT. Trained as parameters of order one.
LINEAR_INPUT = 0.005
LINEAR_WEIGHT = 64.0


def overdrive_fixed(name):
    """How many of block 0's gB entries and of its direct inputs the
    overdrive's description fixes."""
    mask = netdef.fixed_mask(name)
    return len(mask[("gB", 0)]), len(mask[("delta", 0)])


def parameter_scales(name):
    """Per tensor, the factor between a trained parameter and the weight."""
    if netdef.NETWORKS[name]["variant"] != "overdrive":
        return {}
    cfg = netdef.NETWORKS[name]
    F = cfg["F"]
    fixed, direct = overdrive_fixed(name)
    w = np.ones((F, F))
    w[:fixed, direct:] = LINEAR_WEIGHT
    d = np.ones(F)
    d[direct:] = LINEAR_INPUT
    return {("W", 0): w, ("delta", 0): d}


# Fuzz: residual features that carry block 0's fixed offsets.
DC_FEATURES = 4


def structure(name, w):
    """Derives the tensors that make silence in give nothing out (see the
    top of this file) from the free ones."""
    variant = netdef.NETWORKS[name]["variant"]
    blocks = w["blocks"]
    if variant == "overdrive":
        # At Saturation 0 only block 0 reaches the residual stream (gB is zero
        # elsewhere, and in block 0 but for its fixed entries), and its fixed
        # features read none of the activations whose direct input is fixed
        # (and large): what is left can stay in the activation's linear range,
        # as the circuit is linear at that setting.
        fixed, direct = overdrive_fixed(name)
        for k, b in enumerate(blocks):
            z = torch.zeros_like(b["c"])
            b["c"], b["bA"], b["bB"] = z, z, z
            if k == 0:
                b["gB"] = torch.cat([b["gB"][:fixed], z[fixed:]])
                keep = torch.ones_like(b["W"])
                keep[:fixed, :direct] = 0.0
                b["W"] = b["W"] * keep
                keep = torch.ones_like(b["C"])
                keep[direct:, :] = 0.0
                b["C"] = b["C"] * keep
            else:
                b["gB"] = z
    elif variant == "amp":
        for b in blocks:
            b["b1"] = -torch.mv(b["W1"], b["b0"] / torch.sqrt(1.0 + b["b0"] * b["b0"]))
    else:
        D = DC_FEATURES
        wo = w["w_out"]
        F = wo.shape[0]
        keep = torch.cat([torch.zeros(D, dtype=wo.dtype), torch.ones(F - D, dtype=wo.dtype)])
        b0 = blocks[0]
        gA, gB, bA, bB = b0["gA"], b0["gB"], b0["bA"], b0["bB"]
        # Features 0 and 1: fixed bA, bB; the bias c cancels the Fuzz-dependent
        # part, so their offset is the same at every Fuzz value.
        c = torch.cat([-bA[:2] / gA[:2], b0["c"][2:]])
        d01 = gB[:2] * c[:2] + bB[:2]
        d2 = bB[2:3]  # free offset of feature 2 (raw parameter)
        d3 = -(wo[0] * d01[0] + wo[1] * d01[1] + wo[2] * d2[0]) / wo[3]
        d = torch.cat([d01, d2, d3.reshape(1), torch.zeros(F - D, dtype=wo.dtype)])
        b0["c"] = c
        b0["bA"] = torch.cat([bA[:2], -gA[2:] * c[2:]])
        b0["bB"] = torch.cat([bB[:2], d[2:] - gB[2:] * c[2:]])
        for k, b in enumerate(blocks[1:], start=1):
            b["B"] = b["B"] * keep[None, :]
            if k == 1:
                v = b["delta"] * d
                h = torch.mv(b["W"], v / torch.sqrt(1.0 + v * v)) + b["c"]
                b["bA"] = -b["gA"] * h
                b["bB"] = -b["gB"] * h
            else:
                b["delta"] = b["delta"] * keep
                z = torch.zeros_like(b["c"])
                b["c"], b["bA"], b["bB"] = z, z, z
    return w


def to_numpy(w):
    f = lambda t: t.detach().cpu().numpy().astype(np.float32)
    return {"w_in": f(w["w_in"]), "w_out": f(w["w_out"]), "blocks": [{k: f(v) for k, v in b.items()} for b in w["blocks"]]}


def to_torch64(net):
    f = lambda a: torch.tensor(np.asarray(a, np.float32).astype(np.float64))
    return {"w_in": f(net["w_in"]), "w_out": f(net["w_out"]), "blocks": [{k: f(v) for k, v in b.items()} for b in net["blocks"]]}


def esr(y, ref):
    """Error-to-signal ratio over whole segments, DC kept."""
    return float(np.sum((y - ref) ** 2) / np.sum(ref ** 2))


def loss_fn(y, ref, focus=1.0):
    """Mean of the segments' own error-to-signal ratios plus their squared
    offsets (full length, DC kept), so quiet segments weigh as much as loud
    ones; silent segments count through the floor. A focus above 1 makes it
    the power mean of that order, which weighs the worst segments more."""
    T = y.shape[1]
    e = torch.sum((y - ref) ** 2, dim=1) + T * (y.mean(dim=1) - ref.mean(dim=1)) ** 2
    r = e / (torch.sum(ref ** 2, dim=1) + 1e-6 * T)
    return torch.mean(r ** focus) ** (1.0 / focus)


def linearity_probe(T=4096):
    """Steady sines at Saturation 0 (quiet and moderate), and the same at half
    the level: a linear network gives exactly twice the second's output for the
    first, transients included."""
    t = np.arange(T) / 96000.0
    rows = [a * np.sin(2 * np.pi * f * t) for a in (0.0316, 0.1) for f in (61.7, 110.0, 247.0)]
    x = torch.tensor(np.array(rows + [r * 0.5 for r in rows]), dtype=torch.float32)
    return x, torch.zeros(len(rows) * 2)


def linearity_loss(y):
    """What of y is not linear in the level, in dB below the output, past
    -95 dB (the circuit's harmonics at Saturation 0 are lower still)."""
    n = y.shape[0] // 2
    r = y[:n] - 2.0 * y[n:]
    ratio = torch.sum(r ** 2) / (torch.sum(y[:n] ** 2) + 1e-20)
    return 1e-3 * torch.relu(10.0 * torch.log10(ratio + 1e-30) + 95.0)


# The fuzz's harmonic term: steady bass tones at every Fuzz setting, their
# harmonics read over the last HARM_WINDOW frames (25 Hz bins, so every tone's
# harmonics fall on bins) and compared in dB down to HARM_FLOOR below the
# circuit's fundamental.
HARM_FREQS = (50.0, 75.0, 100.0, 150.0)
HARM_LEVELS = (0.1, 0.3, 1.0)
HARM_KNOBS = (0.0, 0.25, 0.5, 0.75, 1.0)
HARM_T, HARM_WINDOW, HARM_COUNT, HARM_FLOOR = 8192, 3840, 30, -50.0


def harmonic_probe():
    """Network inputs, conditioning values, harmonic bins and the circuit's
    harmonic powers (tones, HARM_COUNT) of the fuzz's steady tones."""
    t = np.arange(HARM_T) / 96000.0
    tones = [(f, a, z) for f in HARM_FREQS for a in HARM_LEVELS for z in HARM_KNOBS]
    d = np.array([a * np.sin(2 * np.pi * f * t) for f, a, _ in tones])
    s, gain = fuzz_conditioning(np.array([z for _, _, z in tones]))
    x = grindel_shaper(d) * gain[:, None]
    bins = torch.tensor([[int(round(k * f * HARM_WINDOW / 96000.0)) for k in range(1, HARM_COUNT + 1)]
                         for f, _, _ in tones])
    x, s = torch.tensor(x, dtype=torch.float32), torch.tensor(s, dtype=torch.float32)
    ref = harmonic_levels(torch.tensor(circuits.fuzz_pair(x.double().numpy(), s.double().numpy())), bins)
    return x, s, bins, ref


def harmonic_levels(y, bins):
    """Power of each harmonic in a Hann window over the last HARM_WINDOW frames."""
    seg = y[:, -HARM_WINDOW:] * torch.hann_window(HARM_WINDOW, periodic=True, dtype=y.dtype)
    spec = torch.fft.rfft(seg)
    return torch.gather(spec.real ** 2 + spec.imag ** 2, 1, bins)


def harmonic_loss(p, ref):
    """Mean squared difference of the harmonics in units of 10 dB, each level
    floored at HARM_FLOOR below the circuit's fundamental, plus that of the
    total harmonic distortion (which the low harmonics rule)."""
    floor = ref[:, :1] * 10.0 ** (HARM_FLOOR / 10.0)
    lp, lr = (10.0 * torch.log10(a + floor) for a in (p, ref))
    tp, tr = (10.0 * torch.log10((torch.sum(a[:, 1:], dim=1) + floor[:, 0]) / a[:, 0]) for a in (p, ref))
    return torch.mean(((lp - lr) / 10.0) ** 2) + torch.mean(((tp - tr) / 10.0) ** 2)


def write_reference(name, net, x, cond, y):
    path = os.path.join(ROOT, "tests", "dsp", "data", name + "Reference.h")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    def fmt(a, suffix):
        items = ["%.17g" % v if suffix == "" else "%.9g" % v for v in a]
        items = [t + ("" if any(ch in t for ch in ".e") else ".0") + suffix for t in items]
        return ",\n".join("    " + ", ".join(items[i:i + 6]) for i in range(0, len(items), 6))
    with open(path, "w") as f:
        f.write("#pragma once\n\n// Input and output of the network's forward pass in the training program\n"
                "// (double precision, on the committed weights). Written by\n"
                "// tools/networks/train_networks.py; do not edit by hand.\n\n")
        f.write("namespace plumo::test::%sReference {\n\n" % name)
        f.write("inline constexpr float kConditioning = %s;\n" % fmt([np.float32(cond)], "f").strip())
        f.write("inline constexpr int kFrames = %d;\n" % len(x))
        f.write("inline constexpr float kInput[%d] = {\n%s\n};\n" % (len(x), fmt(np.asarray(x, np.float32), "f")))
        f.write("inline constexpr double kOutput[%d] = {\n%s\n};\n" % (len(y), fmt(np.asarray(y, np.float64), "")))
        f.write("\n} // namespace plumo::test::%sReference\n" % name)


def linear_path(name, net, scale=LINEAR_INPUT):
    """The overdrive's path at Saturation 0 set up as a gain: block 0's free
    activations get a small direct input (their linear range up to the
    loudest level; structure keeps their state out), and its fixed-gB
    features read them with the weights that give the circuit's gain at that
    setting (least squares on a held-out draw). Blocks 1-5 lose their gB (see
    structure)."""
    cfg = SETUP[name]
    fixed, direct = overdrive_fixed(name)
    rng = np.random.default_rng(cfg["seed"] + 2000)
    x, _, y, _ = render(name, rng, 8, [0.0], SEG)
    gain = float(np.sum(x * y) / np.sum(x * x))
    b = net["blocks"][0]
    b["delta"][direct:] = scale
    p = net["w_out"][:fixed] * b["gB"][:fixed]
    rest = gain / (cfg["in_scale"] * cfg["out_scale"]) - float(np.dot(net["w_out"], net["w_in"]))
    use = np.abs(p) > 0.1 * np.max(np.abs(p))
    g = rest / (np.sum(np.abs(p[use])) * (len(b["delta"]) - direct) * scale)
    b["W"][:fixed, direct:] = 0.0
    b["W"][np.flatnonzero(use), direct:] = (g * np.sign(p[use]))[:, None]
    print("%s: linear path for a gain of %.4f at Saturation 0 (block 0 weights %.1f)" % (name, gain, g), flush=True)


def train(name, steps, minutes, lr_scale=1.0, readout_scale=1.0, linear_start=False, harmonics=0.0,
          focus=1.0, segments=None, high=0.0, top=0.0):
    cfg = SETUP[name]
    variant = netdef.NETWORKS[name]["variant"]
    torch.manual_seed(cfg["seed"])
    rng = np.random.default_rng(cfg["seed"])
    t0 = time.time()
    xtr, ctr, ytr, _ = render(name, rng, segments or cfg["train"], T=cfg.get("seg", SEG), high=high, top=top)
    xte, cte, yte, kte = render(name, np.random.default_rng(cfg["seed"] + 1000), cfg["test"], TEST_KNOBS, SEG_TEST)
    print("%s: rendered %d + %d segments in %.0f s" % (name, len(xtr), len(xte), time.time() - t0), flush=True)

    init = netdef.load_cpp(name, DATA_DIR)
    init["w_out"] = init["w_out"] * np.float32(readout_scale)
    if linear_start:
        linear_path(name, init)
    model = Network(name, init)
    base_lr = cfg["lr"] * lr_scale
    opt = torch.optim.Adam(model.parameters(), lr=base_lr)
    X, C, Y = (torch.tensor(a, dtype=torch.float32) for a in (xtr, ctr, ytr))
    LX, LC = linearity_probe()
    if harmonics:
        HX, HC, HB, HR = harmonic_probe()
        print("%s: harmonic term over %d tones, weight %g" % (name, len(HX), harmonics), flush=True)
    t0 = time.time()
    budget = minutes * 60.0
    step = 0
    while step < steps and time.time() - t0 < budget:
        frac = max(step / steps, (time.time() - t0) / budget)
        for g in opt.param_groups:
            # A fresh optimiser moves every weight by about the full rate at
            # first, whatever its gradient: ramp up on trained weights.
            warm = min(1.0, (step + 1) / WARMUP_STEPS)
            g["lr"] = warm * base_lr * (0.02 + 0.98 * 0.5 * (1.0 + np.cos(np.pi * min(frac, 1.0))))
        idx = torch.randint(0, len(X), (cfg["batch"],))
        w = model.weights()
        y = forward(w, variant, X[idx], C[idx], cfg["in_scale"], cfg["out_scale"])
        loss = loss_fn(y, Y[idx], focus)
        if variant == "overdrive":
            loss = loss + linearity_loss(forward(w, variant, LX, LC, cfg["in_scale"], cfg["out_scale"]))
        if harmonics:
            pick = torch.randint(0, len(HX), (3,))
            y = forward(w, variant, HX[pick], HC[pick], cfg["in_scale"], cfg["out_scale"])
            loss = loss + harmonics * harmonic_loss(harmonic_levels(y, HB[pick]), HR[pick])
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
        opt.step()
        if step % 50 == 0:
            print("%s step %d loss %.5f (%.0f s)" % (name, step, loss.item(), time.time() - t0), flush=True)
        step += 1
    print("%s: %d steps in %.0f s" % (name, step, time.time() - t0), flush=True)

    with torch.no_grad():
        net = to_numpy(model.weights())
    for b in net["blocks"]:
        b["lam"] = np.clip(b["lam"], np.float32(netdef.NETWORKS[name]["lam_range"][0]),
                           np.float32(netdef.NETWORKS[name]["lam_range"][1]))
    netdef.export_cpp(name, net, DATA_DIR, "tools/networks/train_networks.py")
    evaluate(name, net, xte, cte, yte, kte)


def evaluate(name, net, xte, cte, yte, kte):
    """Held-out figures on the exported single-precision weights (double-
    precision forward pass): error-to-signal ratio per knob value and level
    over full segments with DC kept, the output for silence at every knob
    value, and the forward-pass check data for the C++ tests."""
    cfg = SETUP[name]
    variant = netdef.NETWORKS[name]["variant"]
    w64 = to_torch64(net)
    with torch.no_grad():
        yhat = forward(w64, variant, torch.tensor(xte), torch.tensor(cte), cfg["in_scale"], cfg["out_scale"]).numpy()
    # Segments whose circuit output stays below -90 dBFS RMS (a gated or
    # silent note) have no meaningful ratio: they are reported by the level
    # the network puts out for them instead.
    loud = np.sqrt(np.mean(yte ** 2, axis=1)) > 10.0 ** (-90.0 / 20.0)
    seg = np.sum((yhat - yte) ** 2, axis=1) / np.maximum(np.sum(yte ** 2, axis=1), 1e-30)
    print("%s held-out error-to-signal ratio (%d fresh segments of %d frames, full length, DC kept):"
          % (name, len(xte), xte.shape[1]))
    for knob in ([None] if np.all(np.isnan(kte)) else TEST_KNOBS):
        sel = (np.isnan(kte) if knob is None else kte == knob) & loud
        label = "all" if knob is None else "knob %.2f" % knob
        print("  %s: %.4f (worst segment %.4f)" % (label, esr(yhat[sel], yte[sel]), np.max(seg[sel])))
    peak = np.max(np.abs(xte), axis=1)
    for lo, hi in ((0, 0.02), (0.02, 0.2), (0.2, 1.0), (1.0, 100.0)):
        sel = loud & (peak >= lo) & (peak < hi)
        if sel.any():
            print("  input peak %.2f-%.2f: %.4f (%d segments)" % (lo, hi, esr(yhat[sel], yte[sel]), sel.sum()))
    print("  overall: %.4f" % esr(yhat[loud], yte[loud]))
    if (~loud).any():
        print("  %d segments below -90 dBFS from the circuit: the network's largest output on them %.3g"
              % (np.sum(~loud), np.max(np.abs(yhat[~loud]))))
    sil = np.zeros((21, 2048))
    conds = np.linspace(0.0, 1.0, 21)
    if name == "GrindelModel":
        conds = fuzz_conditioning(conds)[0]
    with torch.no_grad():
        ys = forward(w64, variant, torch.tensor(sil), torch.tensor(conds), cfg["in_scale"], cfg["out_scale"]).numpy()
    print("  silence in, largest output at any knob value: %.3g" % np.max(np.abs(ys)))
    for k, v in circuits.STATS.items():
        print("  reference circuit (%s): worst Newton residual %.3g, most iterations %d, steps not converged %d"
              % (k, v["residual"], v["max_iter"], v["unconverged"]), flush=True)

    # Forward-pass check data: the first 2048 frames of the held-out segment at
    # a middle knob value with the most signal in them.
    cand = np.flatnonzero(np.isnan(kte) | (kte == 0.6))
    i = cand[np.argmax(np.sum(xte[cand, :2048] ** 2, axis=1))]
    write_reference(name, net, xte[i, :2048], float(cte[i]), yhat[i, :2048])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*", default=list(SETUP))
    ap.add_argument("--steps", type=int, default=100000)
    ap.add_argument("--minutes", type=float, default=40.0, help="training time per network")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--lr-scale", type=float, default=1.0, help="scale of the learning rate (later stages)")
    ap.add_argument("--readout-scale", type=float, default=1.0,
                    help="scale the starting weights' readout (a reference whose level changed)")
    ap.add_argument("--linear-start", action="store_true",
                    help="overdrive: set up its path at Saturation 0 as a gain before training")
    ap.add_argument("--harmonics", type=float, default=0.0,
                    help="fuzz: weight of the term on the harmonics of steady tones")
    ap.add_argument("--focus", type=float, default=1.0,
                    help="order of the power mean over the segments' errors (1: plain mean)")
    ap.add_argument("--segments", type=int, default=None,
                    help="training segments to render (default: the network's setup)")
    ap.add_argument("--high-knobs", type=float, default=0.0,
                    help="share of training segments redrawn from the upper half of the knob")
    ap.add_argument("--top-knobs", type=float, default=0.0,
                    help="share of training segments set to the knob's top")
    ap.add_argument("--evaluate", action="store_true",
                    help="skip training: evaluate the committed weights on the held-out set")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.use_deterministic_algorithms(True)
    for name in args.names:
        if args.evaluate:
            rng = np.random.default_rng(SETUP[name]["seed"] + 1000)  # the held-out draws
            xte, cte, yte, kte = render(name, rng, SETUP[name]["test"], TEST_KNOBS, SEG_TEST)
            evaluate(name, netdef.load_cpp(name, DATA_DIR), xte, cte, yte, kte)
        else:
            train(name, args.steps, args.minutes, args.lr_scale, args.readout_scale, args.linear_start,
                  args.harmonics, args.focus, args.segments, args.high_knobs, args.top_knobs)


if __name__ == "__main__":
    main()
