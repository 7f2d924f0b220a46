#!/usr/bin/env python3
"""Network play over bad links, with real processes: a zr-netplay host and three clients on 127.0.0.1 play the demo
from the briefing through role selection into play (orders that move squads, orders cancelled on the way, chat)
to the end and the de-briefing. Each client reaches the host through a relay in this script that delays every
chunk 30-80 ms and now and then stalls its link for 2-8 s, most often after letting part of a frame through. Cid's
link then goes silent both ways with nothing closed, as on a pulled cable.

The host calls two units out of the police station with their vehicles as play starts; they drive the area map's
route, enter the tactical map and wait at the incident ("Not Ready") for a minute. Ann's and Bob's links are held
while the first drives to the incident, Bob's as it arrives, and both as Ann (her copy perhaps behind) orders the
first vehicle to unload; the other unit stays in its vehicle.

Checked: each joining lobby shows how far the area map has come; a link was held while a called vehicle drove to the
incident with its unit. At the end: every idle squad of the host's, vehicles and units in or out of them, stands
within 5 units of the host's place on Ann's and Bob's machines, a unit called out among them idle out of its
vehicle; Ann and Bob hold the host's squads (positions and states), its de-briefing figures and its message log
("ZR-Log.txt" from the host's first order on: a machine writes the file from the game's start signal, and stamps
event lines with its own game time, so the lines before and the stamps are reported, not compared); "Cid has left
the game" shows on the host, Ann and Bob within 45 s of the silence and not before 30 s without a byte, and Cid's own
program shows "Host has left the game"; every process exits 0.

With --silent-chat, another game instead (check_chat_through_silence): a host, Ann and Bob in play, Bob's link
(delayed, never stalled) silent both ways for 25 s while Bob and the host each type a line every 2.5 s. Checked:
every one of those lines shows once, in order, on every machine and in every "ZR-Log.txt", no one is told a line
was not sent or passed on, no one leaves, and every process exits 0. Then Bob types eight lines in about a second
and leaves at once, his link dropping for 3.5 s as he types the last (silent until TCP would resend, 6.2 s): his
program is still leaving when the link comes back, each line shows once, in order, on the host and on Ann before "Bob
has left the game", the host's "ZR-Log.txt" holds them before that line too, and Bob is told of no line.

With --resume, a saved game resumed by a host with eight clients over stalling links instead (bad_links_resume.py
says what it plays and checks; about five minutes).

Not run by CTest: the silence alone takes 30 s to be noticed, and the called vehicles' trip and wait make a run
last about four minutes (the --silent-chat game about 50 s). Run it by hand after a build (--seed repeats the
relays' choices, not the processes' timing):
    tests/netplay/bad_links.py --netplay build/tests/netplay/zr-netplay --make-data build/tools/make-demo-data \\
        --source data [--seed N] [--keep DIR] [--silent-chat | --resume]
"""

import argparse
import collections
import os
import random
import re
import select
import shutil
import signal
import socket
import struct
import sys
import tempfile
import threading
import time

import netplay_process

LIMIT = 420  # seconds for the whole run; every wait below is bounded by it
SILENCE_NOTICE = 45  # seconds within which the silent machine must be shown as gone
LIVENESS = 30  # seconds of silence after which a connection is lost

SCRIPTS = {
    "host": """briefing
wait-players 4
ready
wait-mode play
wait-bit 0x2000
squads
wait-log Ann in play
wait-log Bob in play
wait-log Cid in play
dispatch 0
dispatch 0
order 0 288
chat Host ordered
wait-moved
order 0 288
chat Host ordered again
wait-log Bob ordered
cancel 0
chat Host cancelled
wait-log Cid has left the game
wait-log Ann saw Cid leave
wait-log Bob saw Cid leave
patience 240
wait-called ready
patience 60
chat Host sees the called vehicles ready
wait-log Ann unloaded
wait-called out 1
wait-still
squads
post 50
wait-mode debrief
squads
places
results
wait-log Ann at the de-briefing
wait-log Bob at the de-briefing
serve
""",
    "ann": """briefing
wait-players 4
take 0
ready
wait-mode play
wait-bit 0x2000
chat Ann in play
wait-log Host ordered
order 1 288
wait-moved
chat Ann ordered
wait-log Host cancelled
cancel 1
chat Ann cancelled
wait-log Cid has left the game
chat Ann saw Cid leave
patience 240
wait-log Host sees the called vehicles ready
patience 60
unload-called
chat Ann unloaded
wait-mode debrief
squads
places
results
chat Ann at the de-briefing
wait-log Bob at the de-briefing
quit
""",
    "bob": """briefing
wait-players 4
ready
wait-mode play
wait-bit 0x2000
chat Bob in play
wait-log Host ordered again
order 2 96
wait-moved
chat Bob ordered
wait-log Cid has left the game
chat Bob saw Cid leave
patience 300
wait-mode debrief
patience 60
squads
places
results
chat Bob at the de-briefing
wait-log Ann at the de-briefing
quit
""",
    "cid": """briefing
wait-players 4
ready
wait-mode play
wait-bit 0x2000
chat Cid in play
wait-log Host has left the game
squads
quit
""",
}

FRAME_HEADER = 12


class Player(netplay_process.Player):
    """A zr-netplay process that also prints its squads and de-briefing figures."""

    def last_squads(self):
        """The squad lines the program printed last."""
        texts = self.texts()
        if "squads end" not in texts:
            return None
        i = len(texts) - 1 - texts[::-1].index("squads end")
        j = i
        while j > 0 and texts[j - 1].startswith("squad "):
            j -= 1
        return texts[j:i]

    def last_results(self):
        """The de-briefing figures the program printed last."""
        texts = self.texts()
        out = []
        for prefix in ("debrief-shown", "score-totals", "score-counts"):
            found = [t for t in texts if t.startswith(prefix)]
            out.append(found[-1] if found else None)
        return out if all(out) else None


class FrameCursor:
    """Follows the frames of one way of a link, so a cut can be put inside a frame."""

    def __init__(self):
        self.pending = b""  # the bytes of a header not yet complete
        self.left = 0  # bytes of the current frame still to come

    def boundaries(self, data):
        """The offsets in `data` at which a frame starts (0 when one starts at its first byte); advances."""
        starts = []
        i = 0
        while i < len(data):
            if self.left == 0 and not self.pending:
                starts.append(i)
            if self.left > 0:
                take = min(self.left, len(data) - i)
                self.left -= take
                i += take
                continue
            need = 4 - len(self.pending)
            got = data[i:i + need]
            self.pending += got
            i += len(got)
            if len(self.pending) == 4:
                length = struct.unpack("<i", self.pending)[0]
                self.pending = b""
                self.left = max(0, length - 4)
        return starts


class Link:
    """A relay between one client and the host: delays, stalls and, when told, silence."""

    def __init__(self, name, host_port, rng, report):
        self.name = name
        self.host_port = host_port
        self.rng = rng
        self.report = report
        self.cond = threading.Condition()
        self.silent = False
        self.closed = False
        self.stall_until = 0.0
        self.split_way = None  # the way whose next chunk is cut, then the stall starts
        self.split_stall = 0.0
        self.stalls = 0
        self.mid_frame_stalls = 0
        self.holds = []  # (start, end, why) of each stall the script asked for
        self.last_pass = [0.0, 0.0]  # when bytes last passed to the host, and to the client
        self.socks = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        try:
            client, _ = self.listener.accept()
            host = socket.create_connection(("127.0.0.1", self.host_port))
        except OSError:
            return
        for s in (client, host):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.socks = [client, host]
        for way, (src, dst) in enumerate(((client, host), (host, client))):
            queue = collections.deque()
            threading.Thread(target=self._take, args=(src, queue), daemon=True).start()
            threading.Thread(target=self._give, args=(way, dst, queue), daemon=True).start()
        threading.Thread(target=self._stall_now_and_then, daemon=True).start()

    def _take(self, src, queue):
        """Reads one way into `queue`, each chunk due 30-80 ms later (never before the one ahead of it)."""
        last_due = 0.0
        while True:
            with self.cond:
                while self.silent and not self.closed:
                    self.cond.wait()
                if self.closed:
                    return
            ready, _, _ = select.select([src], [], [], 0.2)
            if not ready:
                continue
            with self.cond:
                if self.silent or self.closed:
                    continue  # a pulled cable: what was sent waits in the sender's buffers
            try:
                data = src.recv(65536)
            except OSError:
                data = b""
            with self.cond:
                last_due = max(last_due, time.monotonic() + self.rng.uniform(0.030, 0.080))
                queue.append((last_due, data))
                self.cond.notify_all()
            if not data:
                return

    def _give(self, way, dst, queue):
        cursor = FrameCursor()
        while True:
            with self.cond:
                while True:
                    if self.closed:
                        return
                    now = time.monotonic()
                    wait = None
                    if self.silent:
                        wait = None
                    elif now < self.stall_until:
                        wait = self.stall_until - now
                    elif queue:
                        due, data = queue[0]
                        if now >= due:
                            queue.popleft()
                            break
                        wait = due - now
                    self.cond.wait(wait)
                cut = len(data)
                if data and self.split_way == way:
                    cut = self._cut_inside_frame(cursor, data)
            if not data:
                try:
                    dst.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                return
            if cut < len(data):
                cursor.boundaries(data[:cut])
                self._send(way, dst, data[:cut])
                with self.cond:
                    # The rest waits out the stall at the head of the way.
                    queue.appendleft((0.0, data[cut:]))
                    self._start_stall(self.split_stall, mid_frame=True)
                continue
            cursor.boundaries(data)
            self._send(way, dst, data)

    def _cut_inside_frame(self, cursor, data):
        """An offset inside a frame of `data` (not at a frame's start), or len(data) when there is none."""
        probe = FrameCursor()
        probe.pending, probe.left = cursor.pending, cursor.left
        starts = set(probe.boundaries(data))
        inside = [i for i in range(1, len(data)) if i not in starts]
        if not inside:
            return len(data)
        # Half the cuts fall in a frame's header, where even its length is not whole yet.
        in_header = [i for i in inside if any(0 < i - s < FRAME_HEADER for s in starts | {0})]
        pool = in_header if in_header and self.rng.random() < 0.5 else inside
        return self.rng.choice(pool)

    def _send(self, way, dst, data):
        try:
            dst.sendall(data)
        except OSError:
            return
        with self.cond:
            self.last_pass[way] = time.monotonic()

    def _start_stall(self, seconds, mid_frame):
        self.split_way = None
        self.stall_until = time.monotonic() + seconds
        self.stalls += 1
        self.mid_frame_stalls += mid_frame
        self.report(f"relay {self.name}: stall {seconds:.1f} s{' mid-frame' if mid_frame else ''}")
        self.cond.notify_all()

    def _stall_now_and_then(self):
        """Every 3-8 s of flow, a stall of 2-8 s: it starts inside the next chunk of one way (that chunk is cut
        inside a frame), or whole after 3 s if no chunk comes."""
        with self.cond:
            # The first comes early: while the files come or at the role screen.
            flow_until = time.monotonic() + self.rng.uniform(0.3, 1.5)
            while not self.closed and not self.silent:
                now = time.monotonic()
                if now < max(flow_until, self.stall_until):
                    self.cond.wait(max(flow_until, self.stall_until) - now)
                    continue
                if self.split_way is None:
                    # Most stalls cut the busier way, the host's.
                    self.split_way = 1 if self.rng.random() < 0.75 else 0
                    self.split_stall = self.rng.uniform(2.0, 8.0)
                    give_up = now + 3.0
                    while self.split_way is not None and not self.closed and time.monotonic() < give_up:
                        self.cond.wait(give_up - time.monotonic())
                    if self.split_way is not None and not self.closed and not self.silent:
                        self._start_stall(self.split_stall, mid_frame=False)
                flow_until = self.stall_until + self.rng.uniform(3.0, 8.0)

    def hold(self, seconds, why):
        """Stalls the link both ways for `seconds` from now (a stall that lasts longer already is kept)."""
        with self.cond:
            now = time.monotonic()
            self.stall_until = max(self.stall_until, now + seconds)
            self.holds.append((now, self.stall_until, why))
            self.report(f"relay {self.name}: held {self.stall_until - now:.1f} s ({why})")
            self.cond.notify_all()

    def go_silent(self):
        with self.cond:
            self.silent = True
            self.split_way = None
            self.cond.notify_all()

    def close(self):
        with self.cond:
            self.closed = True
            self.cond.notify_all()
        for s in self.socks + [self.listener]:
            try:
                s.close()
            except OSError:
                pass


PLACE_NEAR = 5  # units from the host's place within which every idle squad stands on every client


def stop_all(players, links):
    """Kills the players' processes still running and closes the relays."""
    for p in players.values():
        if p.proc.poll() is None:
            p.proc.kill()
    for link in links.values():
        link.close()


def hold_links_for_called(players, links, deadline):
    """In a thread of its own, holds links while the host's called vehicles come with their units: Ann's and Bob's
    as the first comes on the tactical map, Bob's as one arrives at the incident, Bob's and Ann's as Ann orders the
    unload (her copy of the vehicle may be behind)."""
    steps = [
        ("host", "called ", None, {"ann": 8.0, "bob": 8.0}, "a called vehicle drives to the incident"),
        ("host", "called ", " state 36 ", {"bob": 8.0}, "a called vehicle arrives"),
        ("ann", "order unload ", None, {"bob": 6.0, "ann": 4.0}, "Ann orders the unload"),
    ]

    def run():
        for who, prefix, within, holds, why in steps:
            if not players[who].wait_line(prefix, deadline, within=within):
                return
            for name, seconds in holds.items():
                links[name].hold(seconds, why)

    threading.Thread(target=run, daemon=True).start()


def last_places(player):
    """The places the program printed last, {(map, number): (x, y, state, loaded, called)}, or None."""
    texts = player.texts()
    if "places end" not in texts:
        return None
    j = len(texts) - 1 - texts[::-1].index("places end")
    places = {}
    while j > 0 and texts[j - 1].startswith("place "):
        j -= 1
        f = texts[j].split()  # place MAP NUMBER X Y state S loaded L called C
        places[(f[1], int(f[2]))] = (float(f[3]), float(f[4]), int(f[6]), int(f[8]), int(f[10]))
    return places


def check_called_while_held(host, links, note):
    """Why no link was held while a called vehicle drove to the incident with its unit, or None."""
    with host.cond:
        texts = [(when, text) for when, text in host.lines if text.startswith("called ")]
    came = texts[0][0] if texts else None
    arrived = next((when for when, text in texts if " state 36 " in text), None)
    if came is None or arrived is None:
        return "no vehicle called out came to the incident"
    held = [f"{link.name} {why} {start - came:+.1f} s to {end - came:+.1f} s"
            for link in links.values() for start, end, why in link.holds if start < arrived and end > came]
    note(f"a called vehicle drove to the incident in {arrived - came:.1f} s; links held meanwhile "
         f"(from its entry): {held}")
    return None if held else "no link was held while the called vehicle drove to the incident"


def check_idle_places(players, names, note):
    """Why an idle squad of the host's, units out of vehicles and in them included, does not stand within
    PLACE_NEAR of the host's place on a client, or None. Among them, at least one unit called out with its vehicle
    stands idle out of it."""
    theirs = {name: last_places(players[name]) for name in names}
    ours = last_places(players["host"])
    if not ours or not all(theirs.values()):
        return "the host or a client printed no places at its de-briefing"
    idle = {key: v for key, v in ours.items() if v[2] == 1}
    called = sorted(key for key, v in idle.items() if v[4] and key[1] < 1000)
    if not any(not idle[key][3] for key in called):
        return f"no unit called out stood idle out of its vehicle on the host: {called}"

    def apart(a, b):
        return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5

    why = []
    for name, places in theirs.items():
        missing = [key for key in idle if key not in places]
        why += [f"{name} lacks the host's idle squad {key}" for key in missing]
        off = {key: apart(places[key], v) for key, v in idle.items() if key in places}
        why += [f"{name}'s idle squad {key}{' (in a vehicle)' if idle[key][3] else ''} stands {d:.1f} from the "
                f"host's place: {places[key][:2]} against {idle[key][:2]}" for key, d in off.items() if d > PLACE_NEAR]
        note(f"{name}: {len(off)} idle squads, at most {max(off.values(), default=0):.2f} from the host's places; "
             "units called out: " + ", ".join(f"{key[1]} {'in its vehicle' if idle[key][3] else 'out'} "
                                              f"{off.get(key, -1):.2f} off" for key in called))
    return "; ".join(why) if why else None


SYNC_LINE = "Msg,Black,Host:  Host ordered"  # every player runs in play before this line reaches it


def stampless(line):
    """A log line without the game time that each machine stamps from its own clock."""
    line = re.sub(r"^(Event|Hidden Event),([^,]*),(H )?\d{4} :", r"\1,\2,\3HHMM :", line)
    return re.sub(r"^(Score,.*),\d{4} , ZR,", r"\1,HHMM , ZR,", line)


def compare_logs(host_log, log, name, note):
    """Why `log` does not hold the host's lines, or None. A machine writes its file from the game's start signal,
    so the lines before SYNC_LINE differ by when each machine heard it (reported, not checked); from
    SYNC_LINE on the two must be the same, game time stamps aside (reported)."""
    if SYNC_LINE not in host_log or SYNC_LINE not in log:
        return f"{name}'s or the host's log lacks {SYNC_LINE!r}"
    h, c = host_log.index(SYNC_LINE), log.index(SYNC_LINE)
    head_host, head_here = set(host_log[:h]), set(log[:c])
    note(f"{name}'s log before the host's first order: {len(head_here)} lines, the host's {len(head_host)}; "
         f"only the host's: {sorted(head_host - head_here)}; only {name}'s: {sorted(head_here - head_host)}")
    tail_host, tail_here = host_log[h:], log[c:]
    stamps = sum(1 for a, b in zip(tail_host, tail_here) if a != b and stampless(a) == stampless(b))
    note(f"{name}'s log from the host's first order: {len(tail_here)} lines, the host's {len(tail_host)}; "
         f"{stamps} stamped with another game minute")
    if [stampless(x) for x in tail_host] != [stampless(x) for x in tail_here]:
        diff = [f"  host {a!r} / {name} {b!r}" for a, b in zip(tail_host, tail_here) if stampless(a) != stampless(b)]
        return (f"{name}'s log differs from the host's after the first order ({len(tail_here)} lines against "
                f"{len(tail_host)}):\n" + "\n".join(diff[:20]))
    return None


def read_log(path):
    """The text of each line of a "ZR-Log.txt"."""
    try:
        with open(path, encoding="latin-1") as f:
            return [line.rstrip("\n") for line in f]
    except OSError:
        return None


SILENT_CHAT_LINES = 10  # lines each of Bob and the host type while Bob's link is silent, one every 2.5 s
SILENT_CHAT_SILENCE = 25.0  # seconds
LEAVING_LINES = 8  # lines Bob types in about a second just before he leaves
# Bob's link drops for 3.5 s as he types his last line. TCP resends a segment lost at once 0.2, 0.6, 1.4, 3.0 and
# 6.2 s after it went: the drop keeps the link silent until the resend after it, 6.2 s from its start.
LEAVING_DROP = 3.5
LEAVING_SILENCE = 6.2
SILENT_CHAT_SCRIPTS = {
    "host": "briefing\nwait-players 3\nready\nwait-mode play\nwait-bit 0x2000\nwait-log Ann in play\n"
            "wait-log Bob in play\nchat Host in play\n" +
            "".join(f"wait-signal\nchat Host silent {i}\n" for i in range(1, SILENT_CHAT_LINES + 1)) + "serve\n",
    "ann": "briefing\nwait-players 3\ntake 0\nready\nwait-mode play\nwait-bit 0x2000\nchat Ann in play\n"
           f"wait-log Bob silent {SILENT_CHAT_LINES}\nserve\n",
    "bob": "briefing\nwait-players 3\nready\nwait-mode play\nwait-bit 0x2000\nchat Bob in play\n" +
           "".join(f"wait-signal\nchat Bob silent {i}\n" for i in range(1, SILENT_CHAT_LINES + 1)) +
           "".join(f"wait-signal\nchat Bob leaving {i}\n" for i in range(1, LEAVING_LINES + 1)) + "quit\n",
}


class QuietLink(Link):
    """A relay that delays every chunk 30-80 ms and stalls only when told to go silent, until told to resume."""

    def _stall_now_and_then(self):
        pass

    def resume(self):
        with self.cond:
            self.silent = False
            self.cond.notify_all()


def check_chat_through_silence(args):
    """Chat typed at human speed during a 25-s silence of a client's link arrives whole on every machine, and the
    silence costs nobody a place. Returns the exit code."""
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    start = time.monotonic()
    deadline = start + LIMIT
    root = tempfile.mkdtemp(prefix="zr-silentchat-")
    players, links, failures = {}, {}, []

    def note(text):
        print(f"{time.monotonic() - start:6.1f} {text}", flush=True)

    def typed(name):
        return [f"{name} silent {i}" for i in range(1, SILENT_CHAT_LINES + 1)]

    try:
        note(f"seed {seed}")
        folders = netplay_process.make_player_folders(args.make_data, args.source, root, SILENT_CHAT_SCRIPTS)

        def start_player(name, role):
            argv = netplay_process.player_argv(args.netplay, folders, root, name, role)
            players[name] = Player(name, argv, folders[name])
            return players[name]

        host = start_player("host", ["--host", "--port", "0", "--udp-port", "0"])
        listening = host.wait_line("listening tcp ", deadline)
        if not listening:
            raise RuntimeError("the host did not listen")
        port = int(listening[1].split()[2])
        links["ann"] = Link("ann", port, random.Random(rng.random()), note)
        links["bob"] = QuietLink("bob", port, random.Random(rng.random()), note)
        for name in ("ann", "bob"):
            start_player(name, ["--join", "127.0.0.1", "--port", str(links[name].port)])
        for name in ("ann", "bob"):
            if not players[name].wait_line("joined as ", deadline):
                raise RuntimeError(f"{name} did not join")
        for name in ("host", "ann"):
            if not players[name].wait_line("log ", deadline, within="Bob in play"):
                raise RuntimeError(f"{name} did not see Bob in play")
        if not host.wait_line("done chat Host in play", deadline):
            raise RuntimeError("the host did not chat")

        # Bob's cable is pulled for 25 s; Bob and the host type a line every 2.5 s meanwhile.
        links["bob"].go_silent()
        silence = time.monotonic()
        note(f"bob's link goes silent (bytes last passed {silence - links['bob'].last_pass[0]:.1f} s ago to the "
             f"host, {silence - links['bob'].last_pass[1]:.1f} s ago to bob)")
        for i in range(1, SILENT_CHAT_LINES + 1):
            time.sleep(max(0.0, silence + 2.5 * i - 1.25 - time.monotonic()))
            for name in ("bob", "host"):
                players[name].proc.send_signal(signal.SIGUSR1)
                if not players[name].wait_line(f"done chat {name.capitalize()} silent {i}", deadline):
                    raise RuntimeError(f"{name} did not type line {i}")
        time.sleep(max(0.0, silence + SILENT_CHAT_SILENCE - time.monotonic()))
        links["bob"].resume()
        note(f"bob's link flows again after {time.monotonic() - silence:.1f} s; "
             f"{SILENT_CHAT_LINES} lines typed by bob and by the host meanwhile")

        # Every line on every machine, once each and in order.
        expected = typed("Bob") + typed("Host")
        for name, p in players.items():
            last = p.wait_line("log ", min(deadline, time.monotonic() + LIVENESS), within="Bob silent 10")
            p.wait_line("log ", min(deadline, time.monotonic() + LIVENESS), within="Host silent 10")
            shown = [t for t in p.texts() if t.startswith("log ")]
            for who in ("Bob", "Host"):
                counts = [sum(1 for t in shown if t.endswith(" " + line)) for line in typed(who)]
                order = [next(i for i, t in enumerate(shown) if t.endswith(" " + line))
                         for line, n in zip(typed(who), counts) if n]
                if counts != [1] * SILENT_CHAT_LINES or order != sorted(order):
                    failures.append(f"{name} showed {who}'s lines {counts} times, in order {order == sorted(order)}")
            if last:
                note(f"{name} shows Bob's last line {last[0] - silence:.1f} s after the silence began")
            for bad in ("has left the game", "Your line was not"):
                told = [t for t in shown if bad in t]
                if told:
                    failures.append(f"{name} showed {told}")
        # Bob types his last lines about 150 ms apart and leaves at once, his link dropping as he types the last:
        # they come first wherever he is seen leave.
        leaving = [f"Bob leaving {i}" for i in range(1, LEAVING_LINES + 1)]
        for line in leaving:
            if line == leaving[-1]:
                links["bob"].go_silent()
                drop = time.monotonic()
                note(f"bob's link drops for {LEAVING_DROP} s, silent {LEAVING_SILENCE} s, as he types his last line")
            players["bob"].proc.send_signal(signal.SIGUSR1)
            if not players["bob"].wait_line(f"done chat {line}", deadline):
                raise RuntimeError(f"bob did not type {line}")
            time.sleep(0.15)
        time.sleep(max(0.0, drop + LEAVING_SILENCE - time.monotonic()))
        if players["bob"].proc.poll() is not None:
            failures.append(f"bob gave up leaving before his link came back (exit {players['bob'].proc.returncode})")
        links["bob"].resume()
        if players["bob"].wait_exit(deadline) != 0:
            failures.append(f"bob ended with {players['bob'].proc.returncode} when he left")
        note(f"bob left {time.monotonic() - players['bob'].wait_line('done chat Bob leaving 1', deadline)[0]:.1f} s "
             f"after his first last line")
        for name in ("host", "ann"):
            p = players[name]
            if not p.wait_line("log ", deadline, within="Bob has left the game"):
                failures.append(f"{name} did not see Bob leave")
                continue
            shown = [t for t in p.texts() if t.startswith("log ")]
            at = [i for line in leaving for i, t in enumerate(shown) if t.endswith(" " + line)]
            gone = next(i for i, t in enumerate(shown) if "Bob has left the game" in t)
            if len(at) != LEAVING_LINES or at != sorted(at) or at[-1] > gone:
                failures.append(f"{name} showed Bob's last lines at {at}, his leave at {gone}")
        told = [t for t in players["bob"].texts() if t.startswith("log Your line")]
        if told:
            failures.append(f"bob was told {told}")
        for name, p in players.items():
            if name != "bob":
                p.proc.send_signal(signal.SIGTERM)
        for name, p in players.items():
            code = p.wait_exit(deadline)
            if code != 0:
                failures.append(f"{name} ended with {code}")
        note("every process ended" + ("" if any("ended with" in f for f in failures) else " with 0"))
        for name in players:
            log = read_log(os.path.join(folders[name], "ZR-Log.txt")) or []
            written = [line for line in log if any(line.endswith(" " + t) for t in expected)]
            missing = [t for t in expected if sum(1 for line in written if line.endswith(" " + t)) != 1]
            note(f"{name}'s ZR-Log.txt: {len(written)} of the typed lines")
            if missing:
                failures.append(f"{name}'s ZR-Log.txt lacks or repeats {missing}")
        host_log = read_log(os.path.join(folders["host"], "ZR-Log.txt")) or []
        at = [i for line in [f"Bob leaving {i}" for i in range(1, LEAVING_LINES + 1)]
              for i, t in enumerate(host_log) if t.endswith(" " + line)]
        gone = [i for i, t in enumerate(host_log) if "Bob has left the game" in t]
        if len(at) != LEAVING_LINES or at != sorted(at) or not gone or at[-1] > gone[0]:
            failures.append(f"the host's ZR-Log.txt holds Bob's last lines at {at}, his leave at {gone}")
    except RuntimeError as e:
        failures.append(str(e))
    finally:
        stop_all(players, links)
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for name, p in players.items():
                with open(os.path.join(args.keep, name + ".out"), "w") as f:
                    f.write("\n".join(f"{when - start:7.2f} {text}" for when, text in p.lines) + "\n")
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        for name, p in players.items():
            print(f"---- {name} (exit {p.proc.returncode})")
            print("\n".join(f"{when - start:7.2f} {text}" for when, text in p.lines[-40:]))
        print(f"FAILED: {'; '.join(failures)} (seed {seed})")
        return 1
    print(f"chat through a 25-s silence: passed (seed {seed}, {time.monotonic() - start:.0f} s)")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--netplay", required=True)
    parser.add_argument("--make-data", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", help="a folder to keep the players' folders and output in")
    parser.add_argument("--silent-chat", action="store_true", help="run check_chat_through_silence instead")
    parser.add_argument("--resume", action="store_true", help="run the resumed game of bad_links_resume.py instead")
    args = parser.parse_args()
    for name in ("netplay", "make_data", "source"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.silent_chat:
        sys.exit(check_chat_through_silence(args))
    if args.resume:
        import bad_links_resume
        sys.exit(bad_links_resume.check_resumed_game(args))
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    start = time.monotonic()
    deadline = start + LIMIT
    events = []

    def note(text):
        events.append(f"{time.monotonic() - start:6.1f} {text}")

    note(f"seed {seed}")
    root = tempfile.mkdtemp(prefix="zr-badlinks-")
    players = {}
    links = {}
    failures = []

    def finish(ok):
        stop_all(players, links)
        for p in players.values():
            p.reader.join(timeout=5)
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for name, p in players.items():
                with open(os.path.join(args.keep, name + ".out"), "w") as f:
                    f.write("\n".join(f"{when - start:7.2f} {text}" for when, text in p.lines) + "\n")
                shutil.copytree(os.path.join(root, name), os.path.join(args.keep, name), dirs_exist_ok=True)
        print("\n".join(events))
        if not ok:
            for name, p in players.items():
                print(f"---- {name} (exit {p.proc.returncode})")
                print("\n".join(f"{when - start:7.2f} {text}" for when, text in p.lines[-60:]))
        shutil.rmtree(root, ignore_errors=True)

    def fail(why):
        failures.append(why)
        note(f"FAILED: {why}")
        finish(False)
        print(f"FAILED: {why} (seed {seed})")
        sys.exit(1)

    try:
        folders = netplay_process.make_player_folders(args.make_data, args.source, root, SCRIPTS)

        def start_player(name, role):
            argv = netplay_process.player_argv(args.netplay, folders, root, name, role)
            players[name] = Player(name, argv, folders[name])  # the game finds its sounds from where it runs
            return players[name]

        host = start_player("host", ["--host", "--port", "0", "--udp-port", "0"])
        listening = host.wait_line("listening tcp ", deadline)
        if not listening:
            fail("the host did not listen")
        port = int(listening[1].split()[2])
        for name in ("ann", "bob", "cid"):
            links[name] = Link(name, port, random.Random(rng.random()), note)
            start_player(name, ["--join", "127.0.0.1", "--port", str(links[name].port)])
        for name in ("ann", "bob", "cid"):
            if not players[name].wait_line("joined as ", deadline):
                fail(f"{name} did not join")
            note(f"{name} joined")

        hold_links_for_called(players, links, deadline)

        # Each joining lobby told how far the area map had come, up to the whole.
        for name in ("ann", "bob", "cid"):
            with players[name].cond:
                shown = [t for _, t in players[name].lines if t.startswith("lobby Receiving the area map: ")]
            last = re.search(r"([0-9]+) of ([0-9]+) KB$", shown[-1]) if shown else None
            if not last or int(last.group(1)) < int(last.group(2)) - 1:
                fail(f"{name}'s lobby did not show the area map coming: {shown[-1:] or 'nothing'}")
            note(f"{name}'s lobby showed the area map coming in {len(shown)} steps, the last {shown[-1][6:]!r}")

        # Cid's cable is pulled once the host has given its first order.
        if not host.wait_line("done chat Host ordered", deadline):
            fail("the host gave no order")
        links["cid"].go_silent()
        silence = time.monotonic()
        to_host, to_cid = (silence - t for t in links["cid"].last_pass)
        note(f"cid's link goes silent (bytes last passed {to_host:.1f} s ago to the host, {to_cid:.1f} s ago to cid)")

        def shown_gone(name, who):
            got = players[name].wait_line("log ", min(deadline, silence + SILENCE_NOTICE),
                                          within=f"{who} has left the game")
            if not got:
                fail(f"{name} did not show {who} gone within {SILENCE_NOTICE} s of the silence")
            note(f"{name} shows {who} gone {got[0] - silence:.1f} s after the silence")
            return got[0]

        # Gone only after 30 s with no byte, and not long after.
        heard = shown_gone("host", "Cid") - links["cid"].last_pass[0]
        if heard < LIVENESS - 1.0:
            fail(f"the host took Cid as gone {heard:.1f} s after its last bytes")
        for name in ("ann", "bob"):
            shown_gone(name, "Cid")
        heard = shown_gone("cid", "Host") - links["cid"].last_pass[1]
        if heard < LIVENESS - 1.0:
            fail(f"Cid took its host as gone {heard:.1f} s after its last bytes")

        for name in ("ann", "bob", "cid"):
            code = players[name].wait_exit(deadline)
            if code != 0:
                fail(f"{name} ended with {code}")
        if not host.wait_line("done wait-log Bob at the de-briefing", deadline) or \
                not host.wait_line("done wait-log Ann at the de-briefing", deadline):
            fail("the host did not hear both de-briefing lines")
        host.proc.send_signal(signal.SIGTERM)
        if host.wait_exit(deadline) != 0:
            fail(f"the host ended with {host.proc.returncode}")
        note("every process exited 0")
        for link in links.values():
            note(f"relay {link.name}: {link.stalls} stalls, {link.mid_frame_stalls} of them mid-frame")

        # The host's squads, figures and log on every remaining machine.
        host_squads = host.last_squads()
        host_results = host.last_results()
        if not host_squads or not host_results:
            fail("the host printed no squads or results at its de-briefing")
        for name in ("ann", "bob"):
            p = players[name]
            squads = p.last_squads()
            if squads != host_squads:
                diff = [f"  host {a!r} / {name} {b!r}" for a, b in zip(host_squads, squads or []) if a != b]
                failures.append(f"{name}'s squads differ from the host's:\n" + "\n".join(diff[:20]))
            results = p.last_results()
            if results != host_results:
                failures.append(f"{name}'s de-briefing differs: {results} against the host's {host_results}")
        note(f"squads compared: {len(host_squads)}; de-briefing: "
             f"{next((r for r in host_results if r.startswith('debrief-shown')), '')}")
        for why in (check_called_while_held(host, links, note), check_idle_places(players, ("ann", "bob"), note)):
            if why:
                failures.append(why)

        host_log = read_log(os.path.join(folders["host"], "ZR-Log.txt"))
        if host_log is None:
            fail("the host wrote no ZR-Log.txt")
        for name in ("ann", "bob"):
            log = read_log(os.path.join(folders[name], "ZR-Log.txt"))
            if log is None:
                failures.append(f"{name} wrote no ZR-Log.txt")
                continue
            why = compare_logs(host_log, log, name, note)
            if why:
                failures.append(why)
        if failures:
            fail("; ".join(failures))
        finish(True)
        print(f"network play over bad links: passed (seed {seed}, {time.monotonic() - start:.0f} s)")
    finally:
        stop_all(players, links)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
