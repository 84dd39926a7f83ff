"""The application side by side with guitarix on a private JACK dummy server.

Run through scripts/compare-peer.sh. Every program runs alone in the graph with
the tone client; JACK's DSP load is read by a client that is never activated,
and each program's CPU time from /proc/<pid>/task/*/schedstat.
"""
import html
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import jack
import numpy as np

from app_settings import b64_decode, rig_state, settings_text

PERIOD = 128
GX_PORT = 7711
APP_NAME = "Quillon Plugin Suite"

# Pedal types, amplifier types and the room level of our two rigs (program
# values as the processor stores them).
SCORRA, SWIRLODON, DUALVANE, GRINDEL, ORBISEL, SUBTAVO, BRASHFORD = 1, 2, 4, 5, 6, 7, 8
HVN_COMPRESSOR, SUBTAVO_DELUXE, HVN_COMPRESSOR_DELUXE = 9, 10, 11
RIGS = {
    "comparable": (0, [SUBTAVO, HVN_COMPRESSOR, SCORRA, GRINDEL, SWIRLODON, ORBISEL], 0.5),
    "heaviest": (2, [SUBTAVO_DELUXE, GRINDEL, SCORRA, HVN_COMPRESSOR_DELUXE, SWIRLODON, DUALVANE, ORBISEL,
                     BRASHFORD], 0.5),
}


# ---------------------------------------------------------------- tone client
class Tone:
    """A bass-like tone (55 Hz with a slow swell) on peer_tone:out; the input
    peer_tone:watch measures what a program sends back."""

    def __init__(self, server, rate):
        self.client = jack.Client("peer_tone", servername=server, no_start_server=True)
        self.out = self.client.outports.register("out")
        self.watch = self.client.inports.register("watch")
        t = np.arange(rate) / rate
        self.table = (0.3 * np.sin(2 * np.pi * 55 * t) * (0.6 + 0.4 * np.sin(2 * np.pi * t))).astype(np.float32)
        self.pos = 0
        self.energy = 0.0
        self.frames = 0
        self.client.set_process_callback(self._process)
        self.client.activate()

    def _process(self, frames):
        end = self.pos + frames
        if end <= len(self.table):
            self.out.get_array()[:] = self.table[self.pos:end]
        else:
            self.out.get_array()[:] = np.take(self.table, range(self.pos, end), mode="wrap")
        self.pos = end % len(self.table)
        w = self.watch.get_array()
        self.energy += float(np.dot(w, w))
        self.frames += frames

    def take_rms(self):
        e, n = self.energy, self.frames
        self.energy, self.frames = 0.0, 0
        return (e / n) ** 0.5 if n else 0.0

    def close(self):
        self.client.deactivate()
        self.client.close()


# ------------------------------------------------------------------ helpers
def thread_cpu(pid):
    """CPU seconds of every thread of pid, and of its SCHED_FIFO threads."""
    total = fifo = 0.0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                policy = int(f.read().rsplit(")", 1)[1].split()[38])
        except (OSError, IndexError, ValueError):
            continue
        total += ns * 1e-9
        if policy == 1:
            fifo += ns * 1e-9
    return total, fifo


def measure(server, seconds, pid=None):
    """Mean JACK DSP load (per cent) over the window, polled every 0.1 s, and
    the CPU share of pid's threads (all, SCHED_FIFO) over it."""
    probe = jack.Client("peer_load", servername=server, no_start_server=True)
    loads = []
    start = time.monotonic()
    cpu0 = thread_cpu(pid) if pid else (0.0, 0.0)
    while time.monotonic() - start < seconds:
        time.sleep(0.1)
        loads.append(probe.cpu_load())
    wall = time.monotonic() - start
    cpu1 = thread_cpu(pid) if pid else (0.0, 0.0)
    probe.close()
    return statistics.mean(loads), 100 * (cpu1[0] - cpu0[0]) / wall, 100 * (cpu1[1] - cpu0[1]) / wall


def wait_for_port(server, name, timeout=20.0):
    probe = jack.Client("peer_wait", servername=server, no_start_server=True)
    try:
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if probe.get_ports(name):
                return True
            time.sleep(0.2)
        return False
    finally:
        probe.close()


def rewire(server, destination, watch):
    """Disconnects the program from the system ports, then connects the tone
    to one program input and one program output to the watch input."""
    c = jack.Client("peer_wire", servername=server, no_start_server=True)
    try:
        for port in c.get_ports("system:", is_audio=True):
            for other in c.get_all_connections(port):
                pair = (port, other) if port.is_output else (other, port)
                try:
                    c.disconnect(*pair)
                except jack.JackError:
                    pass
        for pair in (("peer_tone:out", destination), (watch, "peer_tone:watch")):
            if pair[1] not in [p.name for p in c.get_all_connections(pair[0])]:
                c.connect(*pair)
    finally:
        c.close()


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(15)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# ----------------------------------------------------------------- guitarix
def rpc(method, params, notify=False):
    s = socket.create_connection(("127.0.0.1", GX_PORT), timeout=10)
    msg = {"jsonrpc": "2.0", "method": method, "params": params}
    if not notify:
        msg["id"] = 1
    s.sendall((json.dumps(msg) + "\n").encode())
    if notify:
        s.close()
        return None
    buf = b""
    while not buf.endswith(b"\n"):
        d = s.recv(1 << 20)
        if not d:
            break
        buf += d
    s.close()
    return json.loads(buf.decode())["result"]


def start_guitarix(server, home):
    # A fresh home every time: nothing of a previous window's rack or
    # connections is restored.
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, ".config"), exist_ok=True)
    env = dict(os.environ, HOME=home)
    proc = subprocess.Popen(["guitarix", "-N", "-p", str(GX_PORT), "-s", server, "-K"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 30
    while True:
        try:
            rpc("getversion", [])
            break
        except OSError:
            if time.monotonic() > end or proc.poll() is not None:
                raise RuntimeError("guitarix did not start")
            time.sleep(0.3)
    # Octave, compressor, overdrive, fuzz, chorus and phaser before the
    # amplifier; the 1x15 cabinet after it; the reverb in the stereo rack.
    mono = ["smbPitchShift", "compressor", "overdrive", "fuzzface", "chorus_mono", "phaser_mono"]
    for unit in mono:
        rpc("insert_rack_unit", [unit, "ampstack", 0], notify=True)
    rpc("insert_rack_unit", ["cab", "", 0], notify=True)
    rpc("insert_rack_unit", ["zita_rev1", "", 1], notify=True)
    for unit in mono + ["cab", "zita_rev1"]:
        rpc("set", [unit + ".on_off", 1], notify=True)
    rpc("set", ["tube.select", 14], notify=True)  # pre 12ax7/ push-pull 6V6
    rpc("set", ["amp.tonestack.select", 16], notify=True)  # Ampeg
    rpc("set", ["amp.tonestack.on_off", 1], notify=True)
    rpc("set", ["cab.select", 12], notify=True)  # 1x15
    order = rpc("get_rack_unit_order", [0]) + rpc("get_rack_unit_order", [1])
    if not wait_for_port(server, "gx_head_fx:out_0"):
        raise RuntimeError("guitarix has no output port")
    return proc, order


# -------------------------------------------------------------- application


def saved_rig(settings):
    """Amplifier and pedal types in the processor state of a settings file."""
    with open(settings) as f:
        state = re.search(r'name="filterState" val="([^"]*)"', f.read()).group(1)
    data = b64_decode(state)
    text = html.unescape(data[8:].decode(errors="replace"))
    value = lambda key: float(re.search(rf'<PARAM id="{re.escape(key)}" value="([^"]*)"', text).group(1))
    return int(value("_Preamp_Type")), [int(value(f"{s}__Pedal_Type")) for s in range(1, 9)]


class Application:
    def __init__(self, binary, display, work):
        self.binary, self.display, self.work = binary, display, work
        self.home = os.path.join(work, "app-home")
        self.settings = os.path.join(self.home, ".config", "Quillon", APP_NAME + ".settings")
        os.makedirs(os.path.dirname(self.settings), exist_ok=True)

    def start(self, server):
        env = dict(os.environ, HOME=self.home, DISPLAY=self.display, JACK_DEFAULT_SERVER=server)
        proc = subprocess.Popen([self.binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_port(server, APP_NAME + ":out_1"):
            stop(proc)
            raise RuntimeError("the application did not open its JACK ports")
        return proc

    def prepare(self, server, rate, rig):
        """Writes the settings file with the JACK device and the rig: the
        processor state comes from a first start of the application."""
        with open(self.settings, "w") as f:
            f.write(settings_text(rate, PERIOD))
        stop(self.start(server))
        with open(self.settings) as f:
            saved = re.search(r'name="filterState" val="([^"]*)"', f.read())
        if not saved:
            raise RuntimeError("the application saved no processor state")
        with open(self.settings, "w") as f:
            f.write(settings_text(rate, PERIOD, rig_state(saved.group(1), rig)))


# --------------------------------------------------------------------- main
def run_rate(app, rate, rounds, window, work):
    server = f"peer_{os.getpid()}_{rate}"
    os.environ["JACK_NO_AUDIO_RESERVATION"] = "1"
    jackd = subprocess.Popen(["jackd", "-n", server, "-d", "dummy", "-r", str(rate), "-p", str(PERIOD)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 20
    jack.set_error_function(lambda message: None)  # the attempts before the server is up
    while True:
        time.sleep(0.5)
        try:
            jack.Client("peer_start", servername=server, no_start_server=True).close()
            break
        except jack.JackError:
            if time.monotonic() > end or jackd.poll() is not None:
                raise RuntimeError(f"the JACK server at {rate} Hz did not start")
    jack.set_error_function(None)
    tone = Tone(server, rate)
    rows = []
    try:
        for r in range(rounds):
            row = {}
            row["idle"] = measure(server, window)
            gx, order = start_guitarix(server, os.path.join(work, "gx-home"))
            if r == 0:
                print(f"  guitarix racks: {', '.join(order)}")
            rewire(server, "gx_head_amp:in_0", "gx_head_fx:out_0")
            time.sleep(3)
            tone.take_rms()
            row["guitarix"] = measure(server, window, gx.pid)
            row["guitarix rms"] = tone.take_rms()
            stop(gx)
            for name, rig in RIGS.items():
                app.prepare(server, rate, rig)
                proc = app.start(server)
                rewire(server, APP_NAME + ":in_1", APP_NAME + ":out_1")
                time.sleep(3)
                tone.take_rms()
                row[name] = measure(server, window, proc.pid)
                row[name + " rms"] = tone.take_rms()
                stop(proc)
                if r == 0:
                    print(f"  ours {name}: amplifier and pedal types as saved {saved_rig(app.settings)}")
            rows.append(row)
            print(f"  round {r + 1}: " + "  ".join(
                f"{k} {v[0]:.2f} % (threads {v[1]:.1f} %, audio {v[2]:.1f} %)" for k, v in row.items()
                if isinstance(v, tuple)))
            print("           output rms: " + "  ".join(
                f"{k[:-4]} {v:.3f}" for k, v in row.items() if k.endswith(" rms")))
    finally:
        tone.close()
        jackd.send_signal(signal.SIGTERM)
        jackd.wait()

    print(f"  {rate} Hz, period {PERIOD}: medians over {rounds} rounds of the per-round ratios to guitarix")
    for name in RIGS:
        load = statistics.median(row[name][0] / row["guitarix"][0] for row in rows)
        net = statistics.median((row[name][0] - row["idle"][0]) / (row["guitarix"][0] - row["idle"][0])
                                for row in rows)
        cpu = statistics.median(row[name][1] / row["guitarix"][1] for row in rows)
        print(f"    ours {name:10s}: DSP load {load:.2f}x, DSP load less the tone's {net:.2f}x,"
              f" CPU of the program's threads {cpu:.2f}x")


def main():
    binary = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    window = float(sys.argv[3]) if len(sys.argv) > 3 else 15.0
    rates = [int(r) for r in sys.argv[4:]] or [48000, 96000]
    work = tempfile.mkdtemp(prefix="compare-peer-")
    display_number = next(n for n in range(91, 200) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    xvfb = subprocess.Popen(["Xvfb", f":{display_number}", "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        app = Application(binary, f":{display_number}", work)
        for rate in rates:
            print(f"{rate} Hz:")
            run_rate(app, rate, rounds, window, work)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
