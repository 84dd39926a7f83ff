"""Writes the seed corpus and the regression inputs of png_fuzz:
    python3 make_png_inputs.py tests/fuzz
"""
import struct, zlib, os, sys

def chunk(tag, body):
    return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)

def png(width, height, colour_type, bit_depth, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\0" + r for r in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")

def interlaced_rgb(w, h):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, w, dx))
        for y in range(y0, h, dy):
            if xs:
                raw += b"\0" + b"".join(bytes((x * 40 % 256, y * 40 % 256, 200)) for x in xs)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 1)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")

def rgba(w, h):
    rows = [b"".join(bytes((x * 60 % 256, y * 60 % 256, 128, (x + y) * 40 % 256)) for x in range(w)) for y in range(h)]
    return png(w, h, 6, 8, rows)

seeds = {
    "rgba_4x3.png": rgba(4, 3),
    "gray_3x3.png": png(3, 3, 0, 8, [bytes((0, 128, 255))] * 3),
    "palette_trns.png": png(2, 2, 3, 8, [b"\0\1", b"\1\0"],
                            extra=chunk(b"PLTE", bytes((255, 0, 0, 0, 0, 255))) + chunk(b"tRNS", b"\x80")),
    "rgb16_2x2.png": png(2, 2, 2, 16, [b"\xff\xff\0\0\x80\x00" * 2] * 2),
    "gray_alpha_2x1.png": png(2, 1, 4, 8, [b"\x40\x80\xc0\xff"]),
    "interlaced_5x5.png": interlaced_rgb(5, 5),
}
whole = rgba(4, 3)
regressions = {
    "truncated.png": whole[:len(whole) - 20],
    "huge_size.png": png(100000, 100000, 6, 8, [b"\0\0\0\0"]),
    "bad_crc.png": whole[:29] + b"\0\0\0\0" + whole[33:],
    "jpeg_header.jpg": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9",
    "gif_header.gif": b"GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
    "garbage.png": bytes(range(256)) * 4,
    "empty.png": b"",
    "short_rows.png": png(8, 8, 6, 8, [b"\0" * 4] * 2),
}
out = sys.argv[1]
for folder, items in (("corpus", seeds), ("regressions", regressions)):
    d = os.path.join(out, folder, "png")
    os.makedirs(d, exist_ok=True)
    for name, blob in items.items():
        open(os.path.join(d, name), "wb").write(blob)
