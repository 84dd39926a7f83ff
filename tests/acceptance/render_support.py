"""Shared by the acceptance checks: run a render program that writes raw
little-endian float32 samples to a file, and collect pass/fail lines."""
import os
import subprocess
import tempfile

import numpy as np

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def render(program, *args):
    """Runs program with args and an output path; returns the samples as float64."""
    with tempfile.NamedTemporaryFile(suffix=".f32", delete=False) as f:
        path = f.name
    try:
        subprocess.run([program, *map(str, args), path], check=True)
        return np.fromfile(path, dtype="<f4").astype(np.float64)
    finally:
        os.unlink(path)
