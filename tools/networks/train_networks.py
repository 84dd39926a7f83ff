"""Trains the three recurrent circuit networks against reference circuit
simulations and writes their weight sets as C++ data.

  /usr/bin/python3 tools/networks/train_networks.py [NAME ...] [--steps N]
        [--refine] [--threads T] [--evaluate]

NAME is ScorraSaturationModel, GrindelModel or WN380Model (default: all).
For each network: render training and held-out signals (signals.py) through
the circuit it stands for (circuits.py) at each trained knob setting, train
the exact forward pass of the network in torch (each block's state recurrence
is linear and runs over whole sequences as chunked products with the powers
of its decays), print the held-out error-to-signal ratio per knob setting and
write src/dsp/data/NAME.{h,cpp} and the forward-pass check data
tests/dsp/data/NAMEReference.h. --evaluate only re-renders the held-out set
and re-checks the committed weights. Fixed seeds. Needs Debian's python3-torch
(not a build dependency).

The committed weights come from, in this order:
  train_networks.py                                       (all three, one thread)
  train_networks.py GrindelModel --refine --steps 700 --threads 3
  train_networks.py GrindelModel --refine --steps 600 --threads 3
With one thread a re-run reproduces the weights; with three, the same figures
within rounding.
"""
import argparse
import os
import sys
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import circuits  # noqa: E402
import netdef  # noqa: E402
import signals  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA_DIR = os.path.join(ROOT, "src", "dsp", "data")
SEG = 4096
WARMUP = 512

SETUP = {
    "ScorraSaturationModel": dict(seed=11, in_scale=36.948715, out_scale=0.060663737,
                                  knobs=[0.0, 0.25, 0.5, 0.75, 1.0], levels=[0.03, 0.1, 0.3, 0.7, 1.2],
                                  train=80, test=12, batch=16, steps=1800, lr=3e-3),
    "GrindelModel": dict(seed=12, in_scale=1.0, out_scale=1.0,
                         knobs=[0.0, 0.25, 0.5, 0.75, 1.0], levels=[0.05, 0.15, 0.4, 1.0],
                         train=80, test=12, batch=8, steps=1200, lr=2e-3),
    "WN380Model": dict(seed=13, in_scale=1.0, out_scale=1.0,
                       knobs=[None], levels=[0.05, 0.2, 0.6, 1.5, 3.5],
                       train=320, test=48, batch=12, steps=1300, lr=3e-3),
}


def grindel_shaper(d):
    """The fuzz's input shaper: 22.888638 times the anti-aliased v / sqrt(1 + v^2)
    of v = 0.16 d (first frame against zero history)."""
    v = 0.16 * d
    f = np.sqrt(1.0 + v * v)
    vp = np.concatenate([np.zeros((d.shape[0], 1)), v[:, :-1]], axis=1)
    fp = np.concatenate([np.zeros((d.shape[0], 1)), f[:, :-1]], axis=1)
    return 22.888638 * (v + vp) / (f + fp)


def fuzz_conditioning(z):
    return min(max(z, 0.2), 1.0), min(max(3.75 * z + 0.1, 0.1), 1.0)


def render(name, rng, count):
    """(network inputs, conditioning values, reference outputs, knob values)."""
    cfg = SETUP[name]
    xs, cs, ys, ks = [], [], [], []
    for knob in cfg["knobs"]:
        d = signals.make_batch(rng, count, SEG, cfg["levels"])
        if name == "ScorraSaturationModel":
            x, c = d, np.full(count, knob)
            y = circuits.opamp_clipper(x, c)
        elif name == "GrindelModel":
            s, gain = fuzz_conditioning(knob)
            x, c = grindel_shaper(d) * gain, np.full(count, s)
            y = circuits.transistor_fuzz(x, c)
        else:
            # The amplifier's network sits after a bright front end: tilt some
            # segments toward the treble.
            x = d.copy()
            for i in range(count):
                peak = np.max(np.abs(x[i]))
                x[i] = x[i] + rng.uniform(0.0, 24.0) * np.diff(x[i], prepend=0.0)
                x[i] *= peak / (np.max(np.abs(x[i])) + 1e-12)
            c = np.zeros(count)
            y = circuits.triode_preamp(x)
        xs.append(x)
        cs.append(c)
        ys.append(y)
        ks.append(np.full(count, np.nan if knob is None else knob))
    return (np.concatenate(xs), np.concatenate(cs), np.concatenate(ys), np.concatenate(ks))


def shift(a):
    """a delayed by one frame along the last (time) axis, zero first."""
    return torch.nn.functional.pad(a, (1, 0))[..., :-1]


def linear_recurrence(s, lam, chunk=64):
    """x_t = lam * x_(t-1) + s_t from x_(-1) = 0, for s of shape (N, B, T):
    within chunks of 64 frames as a product with the matrix of powers of lam,
    then the chunk-end states carried from chunk to chunk."""
    N, B, T = s.shape
    L = chunk
    J = T // L
    logl = torch.log(lam)
    i = torch.arange(L, dtype=s.dtype)
    diff = i[:, None] - i[None, :]
    powers = torch.where(diff >= 0, torch.exp(torch.clamp(diff, min=0)[None] * logl[:, None, None]),
                         torch.zeros((), dtype=s.dtype))  # (N, L, L), [n, i, j] = lam^(i - j)
    local = torch.bmm(s.reshape(N, B * J, L), powers.transpose(1, 2)).reshape(N, B, J, L)
    ends = local[..., -1]
    lamL = torch.exp(L * logl)[:, None]
    carry = [torch.zeros_like(ends[..., 0])]
    for j in range(J - 1):
        carry.append(lamL * carry[-1] + ends[..., j])
    carry = torch.stack(carry, dim=-1)  # state before each chunk, (N, B, J)
    grow = torch.exp((i + 1)[None, :] * logl[:, None])  # (N, L): lam^(i+1)
    x = local + carry[..., None] * grow[:, None, None, :]
    return x.reshape(N, B, T)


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
        self.blocks = torch.nn.ModuleList()
        for b in init["blocks"]:
            m = torch.nn.Module()
            for key, val in b.items():
                if key == "lam":
                    r = np.clip((np.asarray(val, np.float64) - self.lo) / (self.hi - self.lo), 1e-6, 1 - 1e-6)
                    m.lam_raw = P(np.log(r / (1 - r)))
                else:
                    setattr(m, key, P(val))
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
                    b[key] = self._fix(p, (key, k))
            w["blocks"].append(b)
        return w


def to_numpy(w):
    f = lambda t: t.detach().cpu().numpy().astype(np.float32)
    return {"w_in": f(w["w_in"]), "w_out": f(w["w_out"]), "blocks": [{k: f(v) for k, v in b.items()} for b in w["blocks"]]}


def to_torch64(net):
    f = lambda a: torch.tensor(np.asarray(a, np.float32).astype(np.float64))
    return {"w_in": f(net["w_in"]), "w_out": f(net["w_out"]), "blocks": [{k: f(v) for k, v in b.items()} for b in net["blocks"]]}


def esr(y, ref):
    y = y[:, WARMUP:] - y[:, WARMUP:].mean(axis=1, keepdims=True)
    r = ref[:, WARMUP:] - ref[:, WARMUP:].mean(axis=1, keepdims=True)
    return float(np.sum((y - r) ** 2) / np.sum(r ** 2))


def loss_fn(y, ref):
    y = y[:, WARMUP:] - y[:, WARMUP:].mean(dim=1, keepdim=True)
    r = ref[:, WARMUP:] - ref[:, WARMUP:].mean(dim=1, keepdim=True)
    return torch.sum((y - r) ** 2) / (torch.sum(r ** 2) + 1e-9)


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


def loss_per_segment(y, ref):
    """Mean of the segments' own error-to-signal ratios, so that quiet
    segments and knob settings weigh as much as loud ones."""
    y = y[:, WARMUP:] - y[:, WARMUP:].mean(dim=1, keepdim=True)
    r = ref[:, WARMUP:] - ref[:, WARMUP:].mean(dim=1, keepdim=True)
    return torch.mean(torch.sum((y - r) ** 2, dim=1) / (torch.sum(r ** 2, dim=1) + 1e-6))


def train(name, steps, refine=False):
    """refine: start from the committed weights and continue at a lower rate
    with the per-segment loss (the second stage of the fuzz's training)."""
    cfg = SETUP[name]
    variant = netdef.NETWORKS[name]["variant"]
    torch.manual_seed(cfg["seed"] + (1000 if refine else 0))
    rng = np.random.default_rng(cfg["seed"])
    t0 = time.time()
    xtr, ctr, ytr, _ = render(name, rng, cfg["train"])
    xte, cte, yte, kte = render(name, rng, cfg["test"])
    print("%s: rendered %d + %d segments in %.0f s" % (name, len(xtr), len(xte), time.time() - t0), flush=True)

    init = netdef.load_cpp(name, DATA_DIR) if refine else netdef.initial_network(name, cfg["seed"])
    model = Network(name, init)
    lr = cfg["lr"] * (0.25 if refine else 1.0)
    opt = torch.optim.Adam(model.parameters(), lr=lr)
    sched = torch.optim.lr_scheduler.OneCycleLR(opt, max_lr=lr, total_steps=max(steps, 1), pct_start=0.05)
    objective = loss_per_segment if refine else loss_fn
    X, C, Y = (torch.tensor(a, dtype=torch.float32) for a in (xtr, ctr, ytr))
    t0 = time.time()
    for step in range(steps):
        idx = torch.randint(0, len(X), (cfg["batch"],))
        y = forward(model.weights(), variant, X[idx], C[idx], cfg["in_scale"], cfg["out_scale"])
        loss = objective(y, Y[idx])
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(model.parameters(), 1.0)
        opt.step()
        sched.step()
        if step % 50 == 0 or step == steps - 1:
            print("%s step %d loss %.4f (%.0f s)" % (name, step, loss.item(), time.time() - t0), flush=True)

    net = to_numpy(model.weights())
    for b in net["blocks"]:
        b["lam"] = np.clip(b["lam"], np.float32(netdef.NETWORKS[name]["lam_range"][0]),
                           np.float32(netdef.NETWORKS[name]["lam_range"][1]))
    netdef.export_cpp(name, net, DATA_DIR, "tools/networks/train_networks.py")
    evaluate(name, net, xte, cte, yte, kte)


def evaluate(name, net, xte, cte, yte, kte):
    """Held-out error on the exported single-precision weights (double-precision
    forward pass) and the forward-pass check data for the C++ tests."""
    cfg = SETUP[name]
    variant = netdef.NETWORKS[name]["variant"]
    w64 = to_torch64(net)
    with torch.no_grad():
        yhat = forward(w64, variant, torch.tensor(xte), torch.tensor(cte), cfg["in_scale"], cfg["out_scale"]).numpy()
    print("%s held-out error-to-signal ratio (%d segments of %d frames, DC removed):" % (name, len(xte), SEG))
    for knob in cfg["knobs"]:
        sel = np.isnan(kte) if knob is None else kte == knob
        label = "all" if knob is None else "knob %.2f" % knob
        print("  %s: %.4f" % (label, esr(yhat[sel], yte[sel])))
    print("  overall: %.4f" % esr(yhat, yte), flush=True)

    # Forward-pass check data: the first 2048 frames of the held-out segment at
    # the middle knob setting with the most signal in them.
    mid = cfg["knobs"][len(cfg["knobs"]) // 2]
    cand = np.flatnonzero(np.isnan(kte) if mid is None else kte == mid)
    i = cand[np.argmax(np.sum(xte[cand, :2048] ** 2, axis=1))]
    write_reference(name, net, xte[i, :2048], float(cte[i]), yhat[i, :2048])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*", default=list(SETUP))
    ap.add_argument("--steps", type=int, default=None)
    ap.add_argument("--refine", action="store_true",
                    help="continue from the committed weights (second stage)")
    ap.add_argument("--threads", type=int, default=1)
    ap.add_argument("--evaluate", action="store_true",
                    help="skip training: evaluate the committed weights on the held-out set")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.use_deterministic_algorithms(True)
    for name in args.names:
        if args.evaluate:
            rng = np.random.default_rng(SETUP[name]["seed"])
            render(name, rng, SETUP[name]["train"])  # the same draws as in training
            xte, cte, yte, kte = render(name, rng, SETUP[name]["test"])
            evaluate(name, netdef.load_cpp(name, DATA_DIR), xte, cte, yte, kte)
        else:
            train(name, SETUP[name]["steps"] if args.steps is None else args.steps, args.refine)


if __name__ == "__main__":
    main()
