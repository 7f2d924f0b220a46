"""What the network-play scripts share: zr-netplay processes with the lines they print, and the demo data folders
and scripts they run on."""

import os
import shutil
import subprocess
import threading
import time


class Player:
    """One zr-netplay process and the lines it printed, each with the time it came."""

    def __init__(self, name, argv, cwd=None):
        self.name = name
        self.lines = []  # (monotonic time, text)
        self.cond = threading.Condition()
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     errors="replace", cwd=cwd)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.cond.notify_all()
        with self.cond:
            self.cond.notify_all()

    def texts(self):
        with self.cond:
            return [text for _, text in self.lines]

    def wait_line(self, prefix, deadline, within=None):
        """The first line starting with `prefix` (and holding `within`) as (time, text), or None once the
        deadline passed or the program ended without it."""
        with self.cond:
            while True:
                for when, line in self.lines:
                    if line.startswith(prefix) and (within is None or within in line):
                        return when, line
                left = deadline - time.monotonic()
                if left <= 0 or (self.proc.poll() is not None and not self.reader.is_alive()):
                    return None
                self.cond.wait(min(left, 1.0))

    def wait_exit(self, deadline):
        try:
            return self.proc.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            return None

    def count(self, text):
        """How many log lines the program printed hold `text`."""
        return sum(1 for line in self.texts() if line.startswith("log ") and text in line)


def make_player_folders(make_data, source, root, scripts):
    """Makes the demo data once under `root` and gives each scripted player its own copy and its script file
    (<root>/<name>.txt); returns the folders by name."""
    master = os.path.join(root, "master")
    subprocess.run([make_data, source, master], check=True, stdout=subprocess.DEVNULL)
    folders = {}
    for name, script in scripts.items():
        folders[name] = os.path.join(root, name)
        shutil.copytree(master, folders[name])
        with open(os.path.join(root, name + ".txt"), "w") as f:
            f.write(script)
    return folders


def player_argv(netplay, folders, root, name, role):
    """The command line of a scripted player on its own folder, bound to 127.0.0.1."""
    return [netplay, "--data", folders[name], "--bind", "127.0.0.1", "--name", name.capitalize(),
            "--script", os.path.join(root, name + ".txt")] + role
