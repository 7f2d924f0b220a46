"""A host whose message box is open (its scenario has no score list) is sent SIGTERM, SIGINT, then SIGHUP: each closes
the box and quits the game, and the program ends by that signal, as a shell expects."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

OPEN_SECONDS = 120  # bounds on a loaded machine, not expectations
EXIT_SECONDS = 60


def run(program, data, stop):
    proc = subprocess.Popen([program, data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            errors="replace")
    lines, opened = [], threading.Event()

    def read():
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            if line.startswith("box open:"):
                opened.set()
        opened.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    if not opened.wait(OPEN_SECONDS) or proc.poll() is not None:
        proc.kill()
        return f"no box opened: {lines[-5:]}"
    proc.send_signal(stop)
    try:
        code = proc.wait(timeout=EXIT_SECONDS)
    except subprocess.TimeoutExpired:
        proc.kill()
        return f"still running {EXIT_SECONDS} s after {stop.name}"
    reader.join(10)
    if "box open: Failed to open file" not in lines:
        return f"the score list's box was not the one open: {lines}"
    if "box closed by the stop" not in lines or code != -stop:
        return f"ended with {code}, its last lines {lines[-5:]}"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--make-data", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    # The program is to find SIGINT as one started from a terminal does: a caught handler here is the default after
    # its exec, where an ignored one (a run in the background) would stay ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.signal(signal.SIGHUP, signal.SIG_DFL)  # a run under nohup too
    root = tempfile.mkdtemp(prefix="zr-box-stop-")
    failed = False
    try:
        master = os.path.join(root, "master")
        subprocess.run([args.make_data, args.source, master], check=True, stdout=subprocess.DEVNULL)
        os.remove(os.path.join(master, "Millbrook Scores.csv"))
        with open(os.path.join(master, "ZR.ini"), "w") as ini:
            ini.write("Name: Hal\nWindowed 1\nAStarLog 0\nSound 0\nIncidentOrders 0\nHost \nSkipSplash 1\n")
        for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            data = os.path.join(root, stop.name)
            shutil.copytree(master, data)
            why = run(args.program, data, stop)
            print(f"{stop.name}: {'FAILED: ' + why if why else 'ended'}")
            failed = failed or why is not None
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
