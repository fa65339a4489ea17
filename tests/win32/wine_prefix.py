#!/usr/bin/env python3
"""Makes a fresh Wine prefix for one test run, or removes it afterwards.

usage: wine_prefix.py setup|cleanup PREFIX

No display is used: Wine sets the prefix up without one, and the tests that
need a display bring their own. Its windows, which the backend's tests make,
go to Wine's null graphics driver, which draws nowhere: without a display,
Wine would make none.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import wine_env  # noqa: E402


def wine_env_without_display(prefix):
    env = wine_env.environment(prefix)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def main(argv):
    if len(argv) != 3 or argv[1] not in ("setup", "cleanup"):
        sys.stderr.write(__doc__)
        return 2
    prefix = os.path.abspath(argv[2])
    env = wine_env_without_display(prefix)
    if os.path.isdir(prefix):
        subprocess.run(["wineserver", "-k"], env=env, check=False)
        shutil.rmtree(prefix)
    if argv[1] == "cleanup":
        return 0
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    result = subprocess.run(["wineboot", "-i"], env=env, timeout=180, check=False)
    if result.returncode != 0 or not os.path.isdir(os.path.join(prefix, "drive_c")):
        sys.stderr.write(f"wineboot could not make a prefix in {prefix} (exit {result.returncode})\n")
        return 1
    result = subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f"],
                            env=env, timeout=60, check=False, stdout=subprocess.DEVNULL)
    if result.returncode != 0:
        sys.stderr.write(f"could not choose Wine's null graphics driver in {prefix} (exit {result.returncode})\n")
        return 1
    # The desktop that wineboot started keeps the driver it found; the next
    # Wine process starts the server and a desktop with the null one.
    subprocess.run(["wineserver", "-k"], env=env, check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
