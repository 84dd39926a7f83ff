"""Writes the seed corpus and the regression inputs of impulse_response_fuzz.

The FLAC seed and the two Ogg inputs were written once with libsndfile and are
kept as they are; everything else comes from here:
    python3 make_impulse_response_inputs.py tests/fuzz
"""
import struct, math, os, sys

def chunk(tag, body):
    pad = b"\0" if len(body) % 2 else b""
    return tag + struct.pack("<I", len(body)) + body + pad

def wav(channels=1, rate=48000, bits=16, frames=64, fmt_tag=1, extra=b"", data=None, declared_channels=None):
    ch = declared_channels if declared_channels is not None else channels
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, ch, rate, rate * block, block, bits)
    if data is None:
        samples = []
        for i in range(frames):
            v = math.exp(-i / 8.0) * (1 if i % 2 == 0 else -0.5)
            for c in range(channels):
                if fmt_tag == 3:
                    samples.append(struct.pack("<f", v))
                elif bits == 16:
                    samples.append(struct.pack("<h", int(v * 32000)))
                elif bits == 24:
                    samples.append(struct.pack("<i", int(v * 8000000))[:3])
                else:
                    samples.append(struct.pack("<i", int(v * 2000000000)))
        data = b"".join(samples)
    body = b"WAVE" + chunk(b"fmt ", fmt) + extra + chunk(b"data", data)
    return b"RIFF" + struct.pack("<I", len(body)) + body

def aiff(frames=32, rate=48000):
    # 80-bit extended sample rate
    exp = 16383 + 15  # 48000 < 2^16
    mant = rate << (63 - 15)
    comm = struct.pack(">hIh", 1, frames, 16) + struct.pack(">H", exp) + struct.pack(">Q", mant)
    data = b"".join(struct.pack(">h", int(20000 * math.exp(-i / 5.0))) for i in range(frames))
    ssnd = struct.pack(">II", 0, 0) + data
    def ch(tag, b):
        return tag + struct.pack(">I", len(b)) + b + (b"\0" if len(b) % 2 else b"")
    body = b"AIFF" + ch(b"COMM", comm) + ch(b"SSND", ssnd)
    return b"FORM" + struct.pack(">I", len(body)) + body

def smpl(loops, declared):
    body = struct.pack("<9I", 0, 0, 20833, 60, 0, 0, 0, declared, 0)
    for i in range(loops):
        body += struct.pack("<6I", i, 0, 0, 10, 0, 0)
    return chunk(b"smpl", body)

out = sys.argv[1]
seeds = {
    "mono16.wav": wav(),
    "stereo24.wav": wav(channels=2, bits=24, frames=40),
    "mono_float.wav": wav(bits=32, fmt_tag=3, frames=48),
    "mono32_long.wav": wav(bits=32, frames=2100),
    "rate44100.wav": wav(rate=44100, frames=16),
    "with_loop.wav": wav(frames=16, extra=smpl(1, 1)),
    "mono16.aiff": aiff(),
}
regressions = {
    "huge_channel_count.wav": wav(frames=4, declared_channels=65535),
    "channels_1000.wav": wav(frames=2, declared_channels=1000),
    "loop_count_runaway.wav": wav(frames=8, extra=smpl(1, 0x7fffffff)),
    "truncated_header.wav": wav()[:30],
    "truncated_data.wav": wav(frames=64)[:60],
    "empty.wav": b"",
    "zero_frames.wav": wav(frames=0, data=b""),
}
for folder, items in (("corpus", seeds), ("regressions", regressions)):
    d = os.path.join(out, folder, "impulse_response")
    os.makedirs(d, exist_ok=True)
    for name, blob in items.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(blob)
