"""Training signals at 96 kHz: plucked bass-like notes with decays, sweeps and
noise bursts at several levels. Deterministic for a given generator."""
import numpy as np
from scipy import signal

FS = 96000.0


def _note(rng, T):
    t = np.arange(T) / FS
    x = np.zeros(T)
    for _ in range(rng.integers(1, 3)):
        f0 = 41.2 * 2.0 ** (rng.integers(0, 31) / 12.0)
        start = rng.integers(0, T // 3)
        tt = t[: T - start]
        alpha = rng.uniform(0.7, 1.6)
        decay = rng.uniform(0.15, 2.0)
        bright = rng.uniform(1.0, 6.0)
        n = np.zeros(T - start)
        for h in range(1, 25):
            f = f0 * h * (1.0 + 0.0004 * h * h)
            if f > 12000:
                break
            amp = h ** -alpha * np.exp(-h / (2.0 * bright))
            n += amp * np.sin(2 * np.pi * f * tt + rng.uniform(0, 2 * np.pi)) * np.exp(-tt * h ** 0.5 / decay)
        attack = rng.uniform(0.001, 0.008)
        n *= 1.0 - np.exp(-tt / attack)
        x[start:] += n * rng.uniform(0.5, 1.0)
    return x


def _sweep(rng, T):
    t = np.arange(T) / FS
    f1, f2 = rng.uniform(30, 80), rng.uniform(2000, 12000)
    x = signal.chirp(t, f1, t[-1], f2, method="logarithmic", phi=rng.uniform(0, 360))
    return x * np.linspace(rng.uniform(0.3, 1.0), rng.uniform(0.3, 1.0), T)


def _burst(rng, T):
    x = rng.normal(0, 1, T)
    b, a = signal.butter(2, rng.uniform(200, 10000) / (FS / 2))
    x = signal.lfilter(b, a, x)
    t = np.arange(T) / FS
    start = rng.integers(0, T // 2)
    env = np.zeros(T)
    env[start:] = np.exp(-t[: T - start] / rng.uniform(0.005, 0.08))
    return x * env


def _gap(rng, x):
    """x muted from a random point on (a 2 ms fade), so that the segment ends
    in silence, as a note that is stopped."""
    T = len(x)
    stop = rng.integers(T // 4, T - T // 8)
    env = np.ones(T)
    fade = int(0.002 * FS)
    env[stop:stop + fade] = np.linspace(1.0, 0.0, len(env[stop:stop + fade]))
    env[stop + fade:] = 0.0
    return x * env


def make_batch(rng, count, T, levels, silent=0.0, gaps=0.0):
    """count segments of T samples, each a note, sweep or burst scaled to a
    peak drawn from levels; a share `silent` of them is silence and a share
    `gaps` of the others ends in silence."""
    out = np.empty((count, T))
    for i in range(count):
        r = rng.uniform()
        x = _note(rng, T) if r < 0.6 else (_sweep(rng, T) if r < 0.8 else _burst(rng, T))
        x = x / (np.max(np.abs(x)) + 1e-12)
        out[i] = x * levels[rng.integers(0, len(levels))] * rng.uniform(0.8, 1.0)
        if silent or gaps:
            q = rng.uniform()
            if q < silent:
                out[i] = 0.0
            elif q < silent + gaps:
                out[i] = _gap(rng, out[i])
    return out
