"""The converter's prototype low-pass against an independent Kaiser design."""
import subprocess
import sys

import numpy as np
from scipy import signal

out = subprocess.run([sys.argv[1] + "/acc_core_converter"], check=True, capture_output=True, text=True).stdout
lines = out.strip().split("\n")
failures = []
for head, taps in zip(lines[0::2], lines[1::2]):
    p, fc, length, rate, beta = head.split()
    p, fc, length, rate, beta = int(p), int(fc), int(length), int(rate), float(beta)
    ours = np.array([float(x) for x in taps.split()])
    assert len(ours) == length
    fs = rate * p
    # Kaiser beta for 85 dB of side-lobe attenuation, and the same window-method design.
    expected_beta = signal.kaiser_beta(85.0)
    if abs(beta - expected_beta) > 1e-9:
        failures.append(f"beta {beta} vs {expected_beta}")
    reference = signal.firwin(length, fc, window=("kaiser", expected_beta), fs=fs, scale=False) * p
    err = np.max(np.abs(ours - reference)) / np.max(np.abs(reference))
    if err > 1e-6:
        failures.append(f"P={p} fc={fc} L={length}: relative tap error {err:.2e}")
    print(f"P={p:2d} fc={fc} L={length} rate={rate}: beta {beta:.5f}, relative tap error {err:.1e}")
if failures:
    print("\n".join(failures))
    sys.exit(1)
