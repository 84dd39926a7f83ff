"""Installs the build into a temporary prefix and checks what a Linux desktop
and the program itself need from it.

Usage: install_check.py <build folder> <data folder of the build tree>
"""
import filecmp
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

failures = []
ICON_SIZES = (48, 64, 128, 256, 512)
JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def files_below(folder):
    found = set()
    for here, _, names in os.walk(folder):
        for name in names:
            found.add(os.path.relpath(os.path.join(here, name), folder))
    return found


def decode_memory_block(text):
    """The framework's own base64 form of a memory block: '<size>.<chars>',
    six bits a character, least significant bits first."""
    size, chars = text.split(".", 1)
    value = 0
    for i, c in enumerate(chars):
        value |= JUCE_BASE64.index(c) << (6 * i)
    return value.to_bytes(len(chars) * 6 // 8 + 1, "little")[: int(size)]


def last_loaded_program(settings_file):
    """The path of the program the saved processor state names."""
    settings = ET.parse(settings_file).getroot()
    state = next((v.get("val") for v in settings.iter("VALUE") if v.get("name") == "filterState"), None)
    if state is None:
        return None
    blob = decode_memory_block(state)
    length = int.from_bytes(blob[4:8], "little")
    plugin_state = ET.fromstring(blob[8:8 + length].split(b"\0")[0].decode("utf-8"))
    operator = ET.fromstring(plugin_state.get("ProgramOperator"))
    return operator.get("lastLoadedProgramPath")


def run_installed_program(program, home):
    """Starts the program with a fresh home folder under a virtual display,
    quits it as log-out does and returns the program it saved as current."""
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    script = ('"$1" > "$2/app.log" 2>&1 & pid=$!; sleep 4; kill -TERM $pid; '
              'for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; '
              'kill -KILL $pid 2>/dev/null; wait $pid')
    result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "bash", "-c", script, "run",
                             program, home], env=env, timeout=60)
    check(result.returncode == 0, f"installed program started and quit cleanly (status {result.returncode})")
    settings = os.path.join(home, ".config", "Quillon", "Quillon Plugin Suite.settings")
    if not os.path.isfile(settings):
        print(open(os.path.join(home, "app.log"), errors="replace").read())
        return None
    return last_loaded_program(settings)


def main():
    build, build_data = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        prefix = os.path.join(work, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
        share = os.path.join(prefix, "share")

        program = os.path.join(prefix, "bin", "quillon-plugin-suite")
        check(os.path.isfile(program) and os.access(program, os.X_OK), "bin/quillon-plugin-suite is a program")

        data = os.path.join(share, "Quillon", "Quillon Plugin Suite")
        presets = [f for f in files_below(os.path.join(data, "Presets")) if f.endswith(".xml")]
        check(len(presets) >= 40, f"{len(presets)} factory presets installed")
        built = files_below(build_data)
        check(built <= files_below(data) and all(filecmp.cmp(os.path.join(build_data, f), os.path.join(data, f),
                                                             shallow=False) for f in built),
              "the data folder is installed as the build tree lays it out")

        desktop = os.path.join(share, "applications", "com.quillon.PluginSuite.desktop")
        metainfo = os.path.join(share, "metainfo", "com.quillon.PluginSuite.metainfo.xml")
        check(os.path.isfile(desktop), "desktop entry installed")
        check(os.path.isfile(metainfo), "AppStream metadata installed")
        if os.path.isfile(desktop):
            r = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate accepts the entry " + r.stdout)
        if os.path.isfile(metainfo):
            r = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
            check(r.returncode == 0, "appstreamcli validate accepts the metadata " + r.stdout)

        for size in ICON_SIZES:
            drawn = os.path.join(build, "artwork", "icons", f"{size}x{size}", "quillon-plugin-suite.png")
            icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", "quillon-plugin-suite.png")
            if os.path.isfile(drawn):
                check(os.path.isfile(icon) and filecmp.cmp(drawn, icon, shallow=False), f"{size}x{size} icon installed")
            else:
                print(f"skip {size}x{size} icon: the artwork program has not drawn it")

        home = os.path.join(work, "home")
        os.makedirs(home)
        current = run_installed_program(program, home)
        factory = os.path.join(data, "Presets") + os.sep
        check(current is not None and current.startswith(factory),
              f"the installed program started on a preset of its own data folder ({current})")
    if failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
