"""What the network-play scripts share: zr-netplay processes with the lines they print, and the demo data folders
and scripts they run on, a host serving raw peers, and the framing those peers speak."""

import os
import shutil
import struct
import subprocess
import tempfile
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


class ServingHost:
    """A zr-netplay host serving on loopback from its own demo data in a temporary folder: `port` is its TCP port
    (None if it did not listen within `listen_seconds`), `player` the process and every line it printed. Leaving
    the context stops a host still running and removes the folder."""

    def __init__(self, netplay, make_data, source, prefix, listen_seconds=60):
        self.netplay, self.make_data, self.source = netplay, make_data, source
        self.prefix, self.listen_seconds = prefix, listen_seconds
        self.root = self.player = self.port = None

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix=self.prefix)
        try:
            folders = {"host": os.path.join(self.root, "host")}
            subprocess.run([self.make_data, self.source, folders["host"]], check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(self.root, "host.txt"), "w") as f:
                f.write("serve\n")
            role = ["--host", "--port", "0", "--udp-port", "0"]
            self.player = Player("host", player_argv(self.netplay, folders, self.root, "host", role))
            listening = self.player.wait_line("listening tcp ", time.monotonic() + self.listen_seconds)
            if listening:
                self.port = int(listening[1].split()[2])
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        proc = self.player.proc if self.player else None
        if proc and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)
        return False


def frame(kind, target, body):
    """A packet as sent over TCP: its length, kind, a zero, the target player, then the body."""
    return struct.pack("<iHHi", 12 + len(body), kind, 0, target) + body


def read_exact(sock, n):
    """Exactly `n` bytes from `sock`; ConnectionError if it closes first."""
    data = b""
    while len(data) < n:
        part = sock.recv(n - len(data))
        if not part:
            raise ConnectionError("closed")
        data += part
    return data
