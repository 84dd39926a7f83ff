"""Shapes, fixed entries, initial values and C++ export of the three recurrent
circuit networks (six linear recurrent blocks on a residual stream).

A network is a dict of numpy float32 arrays:
  w_in (F), w_out (F), blocks: list of 6 dicts with
  B (N x F), C (F x N), lam (N), gam (N), delta (F; block 0 holds delta * w_in),
  overdrive/fuzz: W (F x F), c (F), gA, gB, bA, bB (F)
  amp: W0, b0, W1, b1.
"""
import os

import numpy as np

BLOCKS = 6

NETWORKS = {
    "ScorraSaturationModel": dict(variant="overdrive", F=8, N=16, lam_range=(0.01, 0.9995)),
    "GrindelModel": dict(variant="fuzz", F=12, N=64, lam_range=(0.0186, 0.9982)),
    "WN380Model": dict(variant="amp", F=12, N=32, lam_range=(0.01, 0.9995)),
}

# Entries fixed by the model descriptions: (vector, block or None, leading values).
FIXED = {
    "ScorraSaturationModel": [
        ("w_in", None, [0.1992, -0.199, -0.7186, 0.387, -0.1539, 0.8605, -0.0122, -0.4425]),
        ("delta", 0, [0.13131264, -0.0441581, 0.5048165]),
        ("gA", 0, [0.5449, -0.4716, 1.9177, -0.8128]),
        ("gB", 0, [0.3828, 0.2732, 0.4374, -0.3303]),
        ("w_out", None, [-0.5008, 0.0058, 0.1936, -0.1551, 0.0952, 0.0984, -0.3885, -0.5353]),
    ],
    "GrindelModel": [
        ("w_in", None, [0.8221504, 0.43874326, -0.27555013, 0.45669028, -0.2881225, -0.11431723,
                        0.30998543, 0.4031045, -0.32282576, -0.38272154, 0.6910891, 0.6208813]),
        ("delta", 0, [0.30199403, -0.10551269, 0.34839985]),
        ("w_out", None, [-0.09425177, 0.03996699, 0.09791377, 0.13842762]),
        ("gA", 0, [-0.09488577, -0.5645412]),
        ("gB", 0, [-0.59575814, 0.15477158]),
        ("bA", 0, [-0.38999563, 0.36654928]),
        ("bB", 0, [-0.53048086, -0.11479916]),
    ],
    "WN380Model": [
        ("w_in", None, [-0.9309268, -0.87031132, 0.0410057493, -0.921702325]),
    ],
}


def vector_names(variant):
    if variant == "amp":
        return []
    return ["gA", "gB", "bA", "bB"]


def fixed_mask(name):
    """For each vector key ("w_in", ("delta", 0), ...) the fixed leading values."""
    out = {}
    for key, block, values in FIXED[name]:
        out[key if block is None else (key, block)] = np.asarray(values, dtype=np.float32)
    return out


def apply_fixed(name, net):
    for key, vals in fixed_mask(name).items():
        if isinstance(key, tuple):
            net["blocks"][key[1]][key[0]][: len(vals)] = vals
        else:
            net[key][: len(vals)] = vals
    return net


def initial_network(name, seed):
    cfg = NETWORKS[name]
    F, N, variant = cfg["F"], cfg["N"], cfg["variant"]
    rng = np.random.default_rng(seed)
    lo, hi = cfg["lam_range"]
    f32 = lambda a: np.asarray(a, dtype=np.float32)
    net = {"w_in": f32(rng.normal(0, 0.5, F)), "w_out": f32(rng.normal(0, 0.3, F)), "blocks": []}
    for k in range(BLOCKS):
        # Decays spread from a few samples to several thousand samples.
        tau = np.exp(rng.uniform(np.log(1.5), np.log(3000.0), N))
        lam = np.clip(np.exp(-1.0 / tau), lo + 1e-4, hi - 1e-4)
        b = {
            "B": f32(rng.normal(0, 1.0 / np.sqrt(F), (N, F))),
            "C": f32(rng.normal(0, 0.5 / np.sqrt(N), (F, N))),
            "lam": f32(lam),
            "gam": f32(np.sqrt(1.0 - lam * lam)),
            "delta": f32(rng.normal(0, 0.5, F)),
        }
        if variant == "amp":
            b["W0"] = f32(rng.normal(0, 1.0 / np.sqrt(F), (F, F)))
            b["b0"] = f32(np.zeros(F))
            b["W1"] = f32(rng.normal(0, 0.3 / np.sqrt(F), (F, F)))
            b["b1"] = f32(np.zeros(F))
        else:
            b["W"] = f32(rng.normal(0, 1.0 / np.sqrt(F), (F, F)))
            b["c"] = f32(np.zeros(F))
            b["gA"] = f32(rng.normal(0, 0.1, F))
            b["gB"] = f32(np.full(F, 0.3) + rng.normal(0, 0.05, F))
            b["bA"] = f32(rng.normal(0, 0.01, F))
            b["bB"] = f32(rng.normal(0, 0.01, F))
        net["blocks"].append(b)
    return apply_fixed(name, net)


def _fmt(values):
    items = []
    for v in np.asarray(values, dtype=np.float32).ravel():
        s = "%.9g" % float(v)
        if "e" not in s and "." not in s and "inf" not in s and "nan" not in s:
            s += ".0"
        items.append(s + "f")
    lines = []
    for i in range(0, len(items), 8):
        lines.append("    " + ", ".join(items[i:i + 8]) + ",")
    return "\n".join(lines)


def _colmajor(m):
    return np.asarray(m, dtype=np.float32).flatten(order="F")


def block_tables(variant, b):
    """Name -> flat column-major array of one block, in the order written."""
    t = {
        "b_matrix": _colmajor(b["B"]),
        "c_matrix": _colmajor(b["C"]),
    }
    if variant == "fuzz":
        t["a_diag_matrix"] = b["lam"]
        t["norm_vector"] = b["gam"]
    else:
        t["decay_vector"] = b["lam"]
        t["gain_vector"] = b["gam"]
    t["direct_vector"] = b["delta"]
    if variant == "amp":
        t["mlp_0"] = np.concatenate([_colmajor(b["W0"]), b["b0"]])
        t["mlp_1"] = np.concatenate([_colmajor(b["W1"]), b["b1"]])
    else:
        t["tanh_to_output"] = np.concatenate([_colmajor(b["W"]), b["c"]])
        for n in vector_names(variant):
            t[n] = b[n]
    return t


FIELD = {
    "b_matrix": "b_matrix", "c_matrix": "c_matrix",
    "a_diag_matrix": "decay", "norm_vector": "input_gain",
    "decay_vector": "decay", "gain_vector": "input_gain",
    "direct_vector": "direct", "tanh_to_output": "tanh_to_output",
    "mlp_0": "mlp_0", "mlp_1": "mlp_1",
    "gA": "gain_scale", "gB": "gain_offset", "bA": "bias_scale", "bB": "bias_offset",
}


BLOCK_FIELDS = ["b_matrix", "c_matrix", "decay", "input_gain", "direct", "tanh_to_output", "mlp_0", "mlp_1",
                "gain_scale", "gain_offset", "bias_scale", "bias_offset"]


def check(name, net):
    cfg = NETWORKS[name]
    lo, hi = cfg["lam_range"]
    for b in net["blocks"]:
        assert np.all(b["lam"] > 0) and np.all(b["lam"] < 1), "decay outside (0, 1)"
        assert np.all(b["lam"] >= np.float32(lo)) and np.all(b["lam"] <= np.float32(hi))
    for key, vals in fixed_mask(name).items():
        got = net["blocks"][key[1]][key[0]] if isinstance(key, tuple) else net[key]
        assert np.array_equal(np.asarray(got[: len(vals)], np.float32), vals), key


def export_cpp(name, net, out_dir, origin):
    check(name, net)
    cfg = NETWORKS[name]
    F, N, variant = cfg["F"], cfg["N"], cfg["variant"]
    head = [
        "#pragma once",
        "",
        "// Weight set of a recurrent circuit network (%d features, %d states per block)." % (F, N),
        "// Written by %s; do not edit by hand." % origin,
        "",
        '#include "networks/LruNetworkTables.h"',
        "",
        "namespace plumo::%s {" % name,
        "",
        "inline constexpr int kFeatures = %d;" % F,
        "inline constexpr int kStates = %d;" % N,
        "",
        "extern const float w_in[%d];" % F,
        "extern const float w_out[%d];" % F,
        "",
    ]
    body = [
        "// Written by %s; do not edit by hand." % origin,
        "",
        '#include "%s.h"' % name,
        "",
        "namespace plumo::%s {" % name,
        "",
        "alignas(16) const float w_in[%d] = {\n%s\n};" % (F, _fmt(net["w_in"])),
        "alignas(16) const float w_out[%d] = {\n%s\n};" % (F, _fmt(net["w_out"])),
        "",
    ]
    table_lines = []
    for k, b in enumerate(net["blocks"]):
        t = block_tables(variant, b)
        head.append("namespace lru_block_%d_data {" % k)
        body.append("namespace lru_block_%d_data {" % k)
        fields = {}
        for tn, arr in t.items():
            head.append("extern const float %s[%d];" % (tn, arr.size))
            body.append("alignas(16) const float %s[%d] = {\n%s\n};" % (tn, arr.size, _fmt(arr)))
            fields[FIELD[tn]] = "lru_block_%d_data::%s" % (k, tn)
        head.append("} // namespace lru_block_%d_data" % k)
        head.append("")
        body.append("} // namespace lru_block_%d_data" % k)
        body.append("")
        table_lines.append("        { " + ", ".join(fields.get(f, "nullptr") for f in BLOCK_FIELDS) + " },")
    head += [
        "// The tables above gathered for the network classes.",
        "extern const LruNetworkTables kTables;",
        "",
        "} // namespace plumo::%s" % name,
        "",
    ]
    body += [
        "// Fields in the order of LruNetworkTables::Block.",
        "const LruNetworkTables kTables = {",
        "    w_in,",
        "    w_out,",
        "    {",
    ] + table_lines + [
        "    },",
        "};",
        "",
        "} // namespace plumo::%s" % name,
        "",
    ]
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, name + ".h"), "w") as f:
        f.write("\n".join(head))
    with open(os.path.join(out_dir, name + ".cpp"), "w") as f:
        f.write("\n".join(body))


def load_cpp(name, data_dir):
    """Reads a weight set back from its generated source file."""
    import re
    cfg = NETWORKS[name]
    F, N, variant = cfg["F"], cfg["N"], cfg["variant"]
    text = open(os.path.join(data_dir, name + ".cpp")).read()
    arrays = {}
    scope = None
    for m in re.finditer(r"namespace (lru_block_\d_data) \{|const float (\w+)\[(\d+)\] = \{([^}]*)\};", text):
        if m.group(1):
            scope = int(m.group(1)[10])
            continue
        vals = np.array([float(v.rstrip("f")) for v in m.group(4).replace("\n", " ").split(",") if v.strip()],
                        dtype=np.float32)
        arrays[(scope, m.group(2)) if m.group(2) not in ("w_in", "w_out") else m.group(2)] = vals
    net = {"w_in": arrays["w_in"], "w_out": arrays["w_out"], "blocks": []}
    for k in range(BLOCKS):
        a = lambda n: arrays[(k, n)]
        b = {"B": a("b_matrix").reshape((N, F), order="F"), "C": a("c_matrix").reshape((F, N), order="F"),
             "delta": a("direct_vector")}
        if variant == "fuzz":
            b["lam"], b["gam"] = a("a_diag_matrix"), a("norm_vector")
        else:
            b["lam"], b["gam"] = a("decay_vector"), a("gain_vector")
        if variant == "amp":
            for t, (wn, bn) in (("mlp_0", ("W0", "b0")), ("mlp_1", ("W1", "b1"))):
                b[wn] = a(t)[: F * F].reshape((F, F), order="F")
                b[bn] = a(t)[F * F:]
        else:
            b["W"] = a("tanh_to_output")[: F * F].reshape((F, F), order="F")
            b["c"] = a("tanh_to_output")[F * F:]
            for v in vector_names(variant):
                b[v] = a(v)
        net["blocks"].append(b)
    return net
