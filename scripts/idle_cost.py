"""What the application costs at rest: audio running, the window idle.

Run through scripts/idle-cost.sh, under a virtual display. Starts a private
JACK dummy server (48 kHz, 128 frames) and the application in a home of its
own, shows one page at a time with the mouse outside the window, and counts
the CPU time of the process and of each of its threads (/proc/<pid>/task/*/
schedstat) and their context switches over a window of seconds. CPU time, not
load: other work on the machine does not count, though it makes each wake-up
dearer.
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from app_settings import rig_state, settings_text

APP_NAME = "Quillon Plugin Suite"
RATE, PERIOD = 48000, 128

# The comparable rig of scripts/compare_peer.py: amplifier type, pedal types,
# room level (program values as the processor stores them).
COMPARABLE = (0, [7, 9, 1, 5, 2, 6], 0.5)

# The header's page buttons in product-window coordinates (100 % size); the
# product window lies at the bottom of the top-level window.
PRODUCT_HEIGHT = 578
PAGE_BUTTONS = {"amplifier": (180, 26), "pedals": (140, 26)}



def thread_times(pid):
    """{tid: (name, CPU seconds, context switches)} for every thread of pid.
    CPU time from schedstat (nanoseconds on a CPU), which the kernel keeps
    exactly; utime + stime of stat are sampled at the clock tick."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                stat = f.read()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                on_cpu = int(f.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                switches = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        except (OSError, IndexError, ValueError):
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        out[int(tid)] = (name, on_cpu, switches)
    return out


def thread_label(pid, tid, name, policy_rt):
    if tid == pid:
        return "message thread"
    if policy_rt:
        return f"audio ({name})"
    # The framework names its own threads ("JUCE Timer"); the audio library's
    # helpers carry the process name.
    return name if name != process_name(pid) else f"other ({name})"


def process_name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def is_realtime(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/sched") as f:
            return bool(re.search(r"^policy\s*:\s*[12]\s*$", f.read(), re.M))
    except OSError:
        return False


def measure(pid, seconds):
    """Per-thread and total % of a core over the window, and the wake-ups a
    second (context switches) of each thread."""
    before = thread_times(pid)
    time.sleep(seconds)
    after = thread_times(pid)
    rows, wakes = {}, {}
    for tid, (name, t1, s1) in after.items():
        _, t0, s0 = before.get(tid, (name, 0.0, 0))
        label = thread_label(pid, tid, name, is_realtime(pid, tid))
        rows[label] = rows.get(label, 0.0) + 100.0 * (t1 - t0) / seconds
        wakes[label] = wakes.get(label, 0.0) + (s1 - s0) / seconds
    rows["total"] = sum(rows.values())
    wakes["total"] = sum(wakes.values())
    return rows, wakes


def pidof_xvfb():
    """The virtual display server that xvfb-run started next to this script."""
    parent = os.getppid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if name == "Xvfb" and ppid == parent:
            return int(entry)
    return None


def process_seconds(pid):
    return sum(t for _, t, _ in thread_times(pid).values())


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def find_window(timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = xdotool("search", "--onlyvisible", "--name", APP_NAME).split()
        if found:
            return found[-1]
        time.sleep(0.2)
    raise RuntimeError("the application showed no window")


def show_page(window, page):
    geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
    x, y = PAGE_BUTTONS[page]
    y += int(geometry["HEIGHT"]) - PRODUCT_HEIGHT
    xdotool("mousemove", "--window", window, "--sync", str(x), str(y), "click", "1")
    time.sleep(0.3)
    park_mouse()


def park_mouse():
    # Outside the window: the bottom right corner of the virtual screen.
    xdotool("mousemove", "--sync", "1279", "799")


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    binary = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 40.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    settle = 5.0
    work = tempfile.mkdtemp(prefix="idle-cost-")
    server = f"idle_{os.getpid()}"
    home = os.path.join(work, "home")
    settings = os.path.join(home, ".config", "Quillon", APP_NAME + ".settings")
    os.makedirs(os.path.dirname(settings))
    env = dict(os.environ, HOME=home, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1")
    jackd = subprocess.Popen(["jackd", "-n", server, "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD)],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xvfb = pidof_xvfb()
    cases = [("default rig", "amplifier", None), ("comparable rig", "amplifier", COMPARABLE),
             ("comparable rig", "pedals", COMPARABLE)]
    results = {}
    try:
        time.sleep(2)
        # A first start leaves the default processor state to build the rigs from.
        with open(settings, "w") as f:
            f.write(settings_text(RATE, PERIOD))
        proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        find_window()
        time.sleep(2)
        stop(proc)
        with open(settings) as f:
            default_state = re.search(r'name="filterState" val="([^"]*)"', f.read()).group(1)
        for r in range(rounds):
            for rig_name, page, rig in cases:
                state = default_state if rig is None else rig_state(default_state, rig)
                with open(settings, "w") as f:
                    f.write(settings_text(RATE, PERIOD, state))
                proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    window = find_window()
                    time.sleep(2)
                    show_page(window, page)
                    time.sleep(settle)
                    x0 = process_seconds(xvfb) if xvfb else None
                    rows, wakes = measure(proc.pid, seconds)
                    if xvfb:
                        rows["(display server)"] = 100.0 * (process_seconds(xvfb) - x0) / seconds
                        wakes["(display server)"] = 0.0
                finally:
                    stop(proc)
                key = f"{rig_name}, {page} page"
                results.setdefault(key, []).append((rows, wakes))
                print(f"round {r + 1}, {key}: total {rows['total']:.2f} % of a core", flush=True)
    finally:
        jackd.terminate()
        jackd.wait()
        shutil.rmtree(work, ignore_errors=True)

    print(f"\n% of a core over {seconds:.0f} s windows, {rounds} rounds: median (min-max), wake-ups a second")
    for key, runs in results.items():
        print(f"\n{key}")
        labels = sorted({label for rows, _ in runs for label in rows},
                        key=lambda l: (l == "total", l.startswith("("), -statistics.median(
                            [rows.get(l, 0.0) for rows, _ in runs])))
        for label in labels:
            values = [rows.get(label, 0.0) for rows, _ in runs]
            if max(values) < 0.01 and label != "total":
                continue
            woken = statistics.median([w.get(label, 0.0) for _, w in runs])
            wake_text = f"{woken:7.0f}/s" if not label.startswith("(") else ""
            print(f"  {label:<28} {statistics.median(values):6.2f}   ({min(values):.2f}-{max(values):.2f}) {wake_text}")
        others = [rows["total"] - sum(v for l, v in rows.items() if l.startswith("audio"))
                  for rows, _ in runs]
        print(f"  {'total without audio':<28} {statistics.median(others):6.2f}   ({min(others):.2f}-{max(others):.2f})")


if __name__ == "__main__":
    main()
