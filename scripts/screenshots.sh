#!/usr/bin/env bash
# Builds the application, starts it under a virtual display and writes
# screenshots of what it shows to build/screenshots/, with pictures of the
# product window (view sizes, tuner, browser, about pane, alert, audio/MIDI settings) and sheets of the
# interface's pictures and look (menus, tooltips, faces) beside them.
# Usage: scripts/screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build="${1:-build}"
out="$build/screenshots"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target QuillonPluginSuite_Standalone quillon_ui_gallery quillon_editor_shots quillon_amp_page_shots quillon_pedal_shots quillon_pedal_panel_shots
mkdir -p "$out"
app="$(find "$build/src/QuillonPluginSuite_artefacts" -type f -name 'Quillon Plugin Suite' -perm -u+x | head -n 1)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The application on a home of its own, so no settings of the user are read
# or written; the screen is cropped to the window (the rest is black).
HOME="$work/home" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  mkdir -p "$HOME"
  "$1" > "$2/app.log" 2>&1 &
  pid=$!
  sleep 6
  xwd -silent -root > "$2/screen.xwd"
  kill -TERM $pid
  wait $pid || true
' screenshots "$app" "$work"

/usr/bin/python3 - "$work" "$out" <<'PY'
# XWD (true colour, four bytes a pixel, least significant byte first) to
# PNG with the standard library only, cropped to what is not black.
import os, struct, sys, zlib
work, out = sys.argv[1], sys.argv[2]
def convert(src, dst):
    data = open(src, "rb").read()
    if len(data) < 100:
        return False
    h = struct.unpack(">25I", data[:100])
    header_size, width, height, bpl, ncolors = h[0], h[4], h[5], h[12], h[19]
    if width == 0 or bpl // width != 4:
        return False
    start = header_size + ncolors * 12
    lines = [data[start + y * bpl:start + y * bpl + width * 4] for y in range(height)]
    used = [y for y in range(height) if lines[y].strip(b"\0")]
    if not used:
        return False
    top, bottom = used[0], used[-1] + 1
    left = min(len(l) - len(l.lstrip(b"\0")) for l in lines[top:bottom] if l.strip(b"\0")) // 4
    right = max(len(l.rstrip(b"\0")) for l in lines[top:bottom]) // 4 + 1
    right = min(right, width)
    width, height = right - left, bottom - top
    rows = []
    for line in lines[top:bottom]:
        line = line[left * 4:right * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(b"\0" + bytes(rgb))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)
    return True
if convert(os.path.join(work, "screen.xwd"), os.path.join(out, "app-window.png")):
    print("wrote", os.path.join(out, "app-window.png"))
else:
    sys.exit("no screenshot of the application")
PY

skins="$(dirname "$app")/share/Quillon/Quillon Plugin Suite/Skins"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/gallery/quillon_ui_gallery" "$out" "$skins"
# The product window at 100, 60 and 160 %, with the tuner, the preset browser, the
# about pane, the file alert, the amplifier and cabinet browsers and the
# audio/MIDI settings.
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/gallery/quillon_editor_shots" "$out" "$skins"
# The amplifier page: each amplifier on and off at 100 and 160 %.
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/gallery/quillon_amp_page_shots" "$out" "$skins"
# The pedal page: empty, three pedals with a hover frame, a wide pedal first,
# eight pedals scrolled to the end, all pedals off, a drag and the browser.
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/gallery/quillon_pedal_shots" "$out" "$skins"
# Every pedal panel at 100 and 160 %, and a sheet of them off and disabled.
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/gallery/quillon_pedal_panel_shots" "$out" "$skins"
ls "$out"
