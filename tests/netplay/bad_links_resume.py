"""The --resume game of bad_links.py: a saved game resumed by a host with eight clients over stalling links.

A first short game, the host alone, calls two units out of the police station with their vehicles, moves squads and
saves while they move: the first vehicle drives on the tactical map to the incident with its unit, the second is on
the area map's route with its own. Then the host resumes that save through the lobby's pages, and eight clients join
it, each through a relay that delays every chunk 30-80 ms and stalls it 1-8 s about every 25 s (most often after
letting part of a frame through); Cid's link goes silent both ways for 25 s and Eve's for 12 s, and links are held
as Bob calls a unit out, as each called vehicle arrives at the incident and as Ann orders the first to unload.
Meanwhile Bob calls another unit out with its vehicle, Ann unloads the first vehicle once its wait is over, Dan gives
an order and cancels it at once, others move squads, Cid and the host type a line every 2.5 s through Cid's silence,
Eve through hers, and Fay, Gus and Hal one line as each of their first stalls begins. The host ends the scenario once
every squad, vehicles too, stands still.

Checked: every idle squad of the host's, vehicles and units in or out of them, stands within 5 units of the host's
place on every client, a unit called out among them idle out of its vehicle; every client holds the host's squad
states and its de-briefing figures; every chat line typed shows once, in order, on every machine and, typed in play,
stands in the host's "ZR-Log.txt"; no one is told a line was not sent or that anyone left; every line the host
printed in play, and every line its message log holds at the end of play, stands in its "ZR-Log.txt" (a machine
writes the file while the scenario runs, not the de-briefing's chat); every process exits 0.
"""

import os
import random
import re
import shutil
import signal
import tempfile
import threading
import time

import bad_links
import netplay_process

LIMIT = 360  # seconds for the whole run
SAVE = "Relay resume"
CLIENTS = ("ann", "bob", "cid", "dan", "eve", "fay", "gus", "hal")
SILENCES = {"cid": 25.0, "eve": 12.0}  # seconds of silence, one client each
SILENT_LINES = {"cid": 10, "eve": 4}  # lines typed every 2.5 s through each silence
STALL_TYPISTS = ("fay", "gus", "hal")  # each types a line as each of its first stalls begins
STALL_LINES = 2
FLOW = (16.0, 30.0)  # seconds of flow between stalls
STALL = (1.0, 8.0)  # seconds of a stall
PLAY_LIMIT = 150  # seconds of play at most before the host is told to end the scenario

FIRST_GAME = f"""briefing
wait-players 1
ready
wait-mode play
wait-bit 0x2000
dispatch 0
order 0 288
chat Host in the first game
patience 120
wait-called in 1
patience 60
dispatch 0
order 2 288
order 3 96
wait-moved
save {SAVE}
quit
"""


def name_of(who):
    return who.capitalize()


def client_script(who):
    """What each client does in the resumed game; every one of them ends serving at the de-briefing."""
    n = name_of(who)
    head = f"briefing\nwait-players {len(CLIENTS) + 1}\n" + ("take 0\n" if who == "ann" else "") + \
        f"ready\nwait-mode play\nwait-bit 0x2000\nchat {n} in play\n"
    body = {
        "ann": "order 1 288\nwait-moved\nchat Ann ordered\npatience 150\nwait-called idle 1\npatience 60\n"
               "unload-called\nchat Ann unloaded\n",
        "bob": "dispatch 0\nchat Bob dispatched\norder 2 96\nwait-moved\nchat Bob ordered\n",
        "dan": "order 3 288\nwait-moved\ncancel 3\nchat Dan cancelled\n",
        "gus": "order 5 96\n",
        "hal": "order 6 288\n",
    }.get(who, "")
    typed = SILENT_LINES.get(who, STALL_LINES if who in STALL_TYPISTS else 0)
    label = "silent" if who in SILENT_LINES else "stall"
    lines = "".join(f"wait-signal\nchat {n} {label} {i}\n" for i in range(1, typed + 1))
    tail = f"patience 200\nwait-mode debrief\npatience 60\nsquads\nplaces\nresults\nchat {n} at the de-briefing\n" \
        "serve\n"
    return head + body + lines + tail


HOST_SCRIPT = f"""briefing
wait-players {len(CLIENTS) + 1}
ready
wait-mode play
wait-bit 0x2000
places
""" + "".join(f"wait-log {name_of(c)} in play\n" for c in CLIENTS) + "chat Host in play\n" + \
    "".join(f"wait-signal\nchat Host silent {i}\n" for i in range(1, SILENT_LINES["cid"] + 1)) + \
    """patience 200
wait-signal
patience 60
wait-called out 1
wait-still
squads
shown
post 50
wait-mode debrief
squads
places
results
serve
"""


class PacedLink(bad_links.Link):
    """A relay that stalls 1-8 s about every 25 s of flow (most stalls cut the host's way inside a frame), goes
    silent both ways when told and flows again when told, and tells `on_stall` of each stall it starts itself."""

    def __init__(self, name, host_port, rng, report, on_stall):
        self.on_stall = on_stall
        super().__init__(name, host_port, rng, report)

    def _start_stall(self, seconds, mid_frame):
        super()._start_stall(seconds, mid_frame)
        self.on_stall(self.name)

    def _stall_now_and_then(self):
        with self.cond:
            # The first comes early: while the files come or at the role screen.
            flow_until = time.monotonic() + self.rng.uniform(0.3, 1.5)
            while not self.closed:
                now = time.monotonic()
                if self.silent:
                    self.cond.wait(0.5)
                    flow_until = time.monotonic() + self.rng.uniform(*FLOW)
                    continue
                if now < max(flow_until, self.stall_until):
                    self.cond.wait(max(flow_until, self.stall_until) - now)
                    continue
                # Most stalls cut the busier way, the host's, inside the next chunk; else whole after 3 s.
                self.split_way = 1 if self.rng.random() < 0.75 else 0
                self.split_stall = self.rng.uniform(*STALL)
                give_up = now + 3.0
                while self.split_way is not None and not self.closed and not self.silent and \
                        time.monotonic() < give_up:
                    self.cond.wait(give_up - time.monotonic())
                if self.split_way is not None and not self.closed and not self.silent:
                    self._start_stall(self.split_stall, mid_frame=False)
                self.split_way = None
                flow_until = self.stall_until + self.rng.uniform(*FLOW)

    def resume(self):
        with self.cond:
            self.silent = False
            self.report(f"relay {self.name}: flows again")
            self.cond.notify_all()


def typed_lines(player):
    """The chat lines the program typed (its "done chat" lines), in order."""
    return [t[len("done chat "):] for t in player.texts() if t.startswith("done chat ")]


def shown_chat(player, sender, line):
    return sum(1 for t in player.texts() if t == f"log {sender}:  {line}")


def file_texts(log):
    """(kind, text) of each line of a "ZR-Log.txt" the players' log writes (scores aside). A line that goes on with
    the message before it begins with a blank, which is not its text."""
    out = []
    for line in log:
        kind, _, rest = line.partition(",")
        if kind in ("Msg", "Event", "Hidden Event", "AAR Event"):
            text = rest.partition(",")[2]
            out.append((kind, text[1:] if kind != "AAR Event" and text.startswith(" ") else text))
    return out


def squeeze(text):
    return re.sub(r"\s+", "", text)


def find_in_file(texts, line, start):
    """Where `line` (one message as the game printed it) stands in the file from `start` on: (first, end) of the
    lines that hold it, or None. A message is written wrapped over lines of its kind; a review entry once more
    whole, without its time."""
    want = squeeze(line)
    bare = squeeze(re.sub(r"^(H )?\d{4} :", "", line))
    for i in range(start, len(texts)):
        kind, text = texts[i]
        if kind == "AAR Event":
            if squeeze(text) == bare:
                return i, i + 1
            continue
        got, j = "", i
        while j < len(texts) and texts[j][0] == kind and want.startswith(got + squeeze(texts[j][1])):
            got += squeeze(texts[j][1])
            j += 1
            if got == want:
                return i, j
    return None


def in_play(player):
    """The lines the program printed from its last start of play to its de-briefing."""
    printed = player.texts()
    since = len(printed) - 1 - printed[::-1].index("mode play") if "mode play" in printed else 0
    until = printed.index("mode debrief", since) if "mode debrief" in printed[since:] else len(printed)
    return printed[since:until]


def check_host_log(host, path, note):
    """Why the host's "ZR-Log.txt" lacks a line the host printed in play or that its message log held at the end
    of play, or None. (A machine writes the file while the scenario runs: not the chat of the de-briefing.)"""
    log = bad_links.read_log(path)
    if log is None:
        return "the host wrote no ZR-Log.txt"
    texts = file_texts(log)
    printed = in_play(host)
    shown = [t[len("log "):] for t in printed if t.startswith("log ")]
    missing, disordered, at = [], 0, 0
    for line in shown:
        found = find_in_file(texts, line, at)
        if found is None:
            found = find_in_file(texts, line, 0)
            disordered += found is not None
        if found is None:
            missing.append(line)
        else:
            at = max(at, found[1])
    held = []
    if "shown end" in printed:
        end = len(printed) - 1 - printed[::-1].index("shown end")
        j = end
        while j > 0 and printed[j - 1].startswith("shown "):
            j -= 1
        held = [t[len("shown "):] for t in printed[j:end]]
    written = {text for kind, text in texts if kind != "AAR Event"}
    not_written = [line for line in held if line not in written]
    note(f"host's ZR-Log.txt: {len(log)} lines; {len(shown)} lines printed in play, {len(missing)} not in it "
         f"({disordered} found out of order); its message log holds {len(held)} lines, {len(not_written)} not in it")
    why = []
    if missing:
        why.append("the host's ZR-Log.txt lacks lines it printed in play: " + "; ".join(map(repr, missing[:10])))
    if not_written:
        why.append("the host's ZR-Log.txt lacks lines its message log holds: " + "; ".join(map(repr, not_written[:10])))
    if not held:
        why.append("the host printed no message log at the end of play")
    return "; ".join(why) or None


def check_chat(players, host_log, ended, note):
    """Why a chat line typed does not show once, in order, on every machine, or, typed in play, stand in the host's
    file; or None. No one may be told that anyone left before the processes were told to end (at `ended`)."""
    typed = {name: typed_lines(p) for name, p in players.items()}
    why = []
    for name, p in players.items():
        texts = p.texts()
        for sender, lines in typed.items():
            who = name_of(sender)
            counts = [shown_chat(p, who, line) for line in lines]
            places = [texts.index(f"log {who}:  {line}") for line, n in zip(lines, counts) if n]
            if counts != [1] * len(lines) or places != sorted(places):
                why.append(f"{name} showed {who}'s lines {counts} times, in order {places == sorted(places)}")
        for bad in ("has left the game", "Your line was not", "could not be sent", "was not passed on"):
            with p.cond:
                told = [t for when, t in p.lines if when < ended and t.startswith("log ") and bad in t]
            if told:
                why.append(f"{name} showed {told[:3]}")
    written = [t for kind, t in file_texts(bad_links.read_log(host_log) or []) if kind == "Msg"]
    lacking = [f"{name_of(s)}: {line}" for s, lines in typed.items() for line in lines if "de-briefing" not in line
               and sum(1 for t in written if squeeze(t) == squeeze(f"{name_of(s)}:  {line}")) != 1]
    note(f"chat: {sum(len(v) for v in typed.values())} lines typed on {len(typed)} machines; the host's file lacks "
         f"or repeats {len(lacking)}")
    if lacking:
        why.append(f"the host's ZR-Log.txt lacks or repeats {lacking[:10]}")
    return "; ".join(why) or None


def check_squads_alike(players, note):
    """Why a client's squad states or de-briefing figures are not the host's, or None."""
    host = players["host"]
    ours, results = host.last_squads(), host.last_results()
    if not ours or not results:
        return "the host printed no squads or results at its de-briefing"

    def states(lines):
        return [re.sub(r"^squad (\S+) (\S+) \S+ \S+ ", r"squad \1 \2 ", line) for line in lines]

    why = []
    for name in CLIENTS:
        theirs = players[name].last_squads()
        if theirs is None or states(theirs) != states(ours):
            diff = [f"  host {a!r} / {name} {b!r}" for a, b in zip(ours, theirs or []) if states([a]) != states([b])]
            why.append(f"{name}'s squad states differ from the host's:\n" + "\n".join(diff[:10]))
        if players[name].last_results() != results:
            why.append(f"{name}'s de-briefing differs: {players[name].last_results()} against the host's {results}")
    note(f"squads compared: {len(ours)}; de-briefing: {results[0]}")
    return "; ".join(why) or None


class Run:
    """One run: its players, relays, notes and failures."""

    def __init__(self, args):
        self.args = args
        self.seed = args.seed if args.seed is not None else random.randrange(1 << 30)
        self.rng = random.Random(self.seed)
        self.start = time.monotonic()
        self.deadline = self.start + LIMIT
        self.root = tempfile.mkdtemp(prefix="zr-resume-")
        self.players, self.links, self.failures, self.events = {}, {}, [], []
        self.stalled = {name: threading.Event() for name in STALL_TYPISTS}
        self.first = None
        self.folders = {}
        self.ended = None

    def note(self, text):
        self.events.append(f"{time.monotonic() - self.start:6.1f} {text}")

    def on_stall(self, name):
        if name in self.stalled:
            self.stalled[name].set()

    def start_player(self, name, script, role):
        path = os.path.join(self.root, f"{name}.txt")
        with open(path, "w") as f:
            f.write(script)
        argv = [self.args.netplay, "--data", self.folders[name], "--bind", "127.0.0.1", "--name", name_of(name),
                "--script", path] + role
        return bad_links.Player(name, argv, self.folders[name])

    def play_first_game(self):
        """The host alone, saving mid-play; the save is in its folder afterwards."""
        first = self.start_player("host", FIRST_GAME, ["--host", "--port", "0", "--udp-port", "0"])
        self.first = first
        if first.wait_exit(self.deadline) != 0:
            raise RuntimeError(f"the first game ended with {first.proc.returncode}")
        moving = [t for t in first.texts() if t.startswith("called ")]
        saved = first.wait_line("saved ", self.deadline)
        self.note(f"first game saved as {SAVE!r} ({saved[0] - self.start:.1f} s); called vehicles seen: {moving}")
        if not os.path.isfile(os.path.join(self.folders["host"], "Saves", SAVE, "SaveData.zrd")):
            raise RuntimeError("the first game left no save")

    def go(self, who, line, within=30.0):
        """Signals `who` to go on to its next line and waits until it has typed `line`."""
        p = self.players[who]
        p.proc.send_signal(signal.SIGUSR1)
        if not p.wait_line(f"done chat {line}", min(self.deadline, time.monotonic() + within)):
            raise RuntimeError(f"{who} did not type {line!r}")

    def silence(self, who, partners):
        """`who`'s link silent for its time while it and `partners` type a line every 2.5 s."""
        link = self.links[who]
        link.go_silent()
        began = time.monotonic()
        self.note(f"{who}'s link goes silent for {SILENCES[who]:.0f} s")
        for i in range(1, SILENT_LINES[who] + 1):
            time.sleep(max(0.0, began + 2.5 * i - 1.25 - time.monotonic()))
            for name in (who,) + partners:
                self.go(name, f"{name_of(name)} silent {i}")
        time.sleep(max(0.0, began + SILENCES[who] - time.monotonic()))
        link.resume()
        self.note(f"{who}'s link flows again after {time.monotonic() - began:.1f} s")

    def type_in_stalls(self, who, until):
        """`who` types a line as each of its link's first stalls begins (while it stalls), until `until`."""
        event = self.stalled[who]
        event.clear()
        for i in range(1, STALL_LINES + 1):
            while not event.wait(0.5):
                if time.monotonic() > until:
                    return
            event.clear()
            time.sleep(0.3)
            self.go(who, f"{name_of(who)} stall {i}")
            self.note(f"{who} typed a line in a stall")

    def hold_links(self):
        """Holds links as Bob calls a unit out, as each called vehicle arrives at the incident and as Ann orders the
        first to unload."""
        steps = [("bob", "dispatch from ", {"gus": 3.0}, "Bob calls a unit out"),
                 ("host", "called 1003 state 36 ", {"dan": 6.0, "fay": 6.0}, "the saved vehicle arrives"),
                 ("host", "called 1004 state 36 ", {"bob": 5.0, "cid": 5.0}, "the second vehicle arrives"),
                 ("host", "called 1005 state 36 ", {"eve": 5.0, "hal": 3.0}, "Bob's vehicle arrives"),
                 ("ann", "order unload ", {"gus": 6.0, "hal": 4.0, "ann": 4.0}, "Ann orders the unload")]

        def run(who, prefix, holds, why):
            if self.players[who].wait_line(prefix, self.deadline):
                for name, seconds in holds.items():
                    self.links[name].hold(seconds, why)

        for step in steps:
            threading.Thread(target=run, args=step, daemon=True).start()

    def play_resumed_game(self):
        host = self.players["host"] = self.start_player(
            "host", HOST_SCRIPT, ["--host", "--port", "0", "--udp-port", "0", "--resume", SAVE])
        listening = host.wait_line("listening tcp ", self.deadline)
        if not listening:
            raise RuntimeError("the host did not resume the save: " + " / ".join(host.texts()[-5:]))
        port = int(listening[1].split()[2])
        for name in CLIENTS:
            self.links[name] = PacedLink(name, port, random.Random(self.rng.random()), self.note, self.on_stall)
            self.players[name] = self.start_player(name, client_script(name),
                                                   ["--join", "127.0.0.1", "--port", str(self.links[name].port)])
        for name in CLIENTS:
            if not self.players[name].wait_line("joined as ", self.deadline):
                raise RuntimeError(f"{name} did not join")
        self.hold_links()
        if not host.wait_line("done chat Host in play", self.deadline):
            raise RuntimeError("not every player came into play")
        play = time.monotonic()
        self.note("every player in play")
        typists = [threading.Thread(target=self.type_in_stalls, args=(name, play + PLAY_LIMIT - 30), daemon=True)
                   for name in STALL_TYPISTS]
        for t in typists:
            t.start()
        time.sleep(3.0)
        self.silence("cid", ("host",))
        time.sleep(5.0)
        self.silence("eve", ())
        for who, line in (("ann", "Ann unloaded"), ("bob", "Bob dispatched"), ("dan", "Dan cancelled")):
            if not self.players[who].wait_line(f"done chat {line}", min(self.deadline, play + PLAY_LIMIT)):
                raise RuntimeError(f"{who} did not get to {line!r}")
        for t in typists:
            t.join(max(0.0, play + PLAY_LIMIT - time.monotonic()))
        # The host ends once it has shown every line typed in play (the last ones may wait out a stall).
        for sender, lines in ((name, typed_lines(p)) for name, p in self.players.items()):
            if lines and not host.wait_line(f"log {name_of(sender)}:  {lines[-1]}",
                                            min(self.deadline, time.monotonic() + 45)):
                raise RuntimeError(f"the host did not show {sender}'s line {lines[-1]!r}")
        self.note("the host is told to end the scenario once everything stands still")
        host.proc.send_signal(signal.SIGUSR1)
        for name in CLIENTS:
            if not self.players[name].wait_line(f"done chat {name_of(name)} at the de-briefing", self.deadline):
                raise RuntimeError(f"{name} did not reach the de-briefing")
        # Until every machine shows every line typed (the last ones were typed at the de-briefing).
        typed = {name: typed_lines(p) for name, p in self.players.items()}
        for p in self.players.values():
            for sender, lines in typed.items():
                if lines:
                    p.wait_line(f"log {name_of(sender)}:  {lines[-1]}", min(self.deadline, time.monotonic() + 45))
        self.ended = time.monotonic()
        for p in self.players.values():
            p.proc.send_signal(signal.SIGTERM)
        for name, p in self.players.items():
            code = p.wait_exit(self.deadline)
            if code != 0:
                self.failures.append(f"{name} ended with {code}")
        self.note("every process ended" + ("" if any("ended with" in f for f in self.failures) else " with 0"))
        for link in self.links.values():
            self.note(f"relay {link.name}: {link.stalls} stalls, {link.mid_frame_stalls} of them mid-frame")

    def check(self):
        checks = [lambda: check_squads_alike(self.players, self.note),
                  lambda: bad_links.check_idle_places(self.players, CLIENTS, self.note),
                  lambda: check_chat(self.players, os.path.join(self.folders["host"], "ZR-Log.txt"), self.ended,
                                     self.note),
                  lambda: check_host_log(self.players["host"], os.path.join(self.folders["host"], "ZR-Log.txt"),
                                         self.note)]
        for check in checks:
            why = check()
            if why:
                self.failures.append(why)

    def finish(self):
        bad_links.stop_all(self.players, self.links)
        if self.args.keep:
            os.makedirs(self.args.keep, exist_ok=True)
            everyone = dict(self.players, first=self.first) if self.first else self.players
            for name, p in everyone.items():
                with open(os.path.join(self.args.keep, name + ".out"), "w") as f:
                    f.write("\n".join(f"{when - self.start:7.2f} {text}" for when, text in p.lines) + "\n")
            for name in self.folders:
                shutil.copytree(os.path.join(self.root, name), os.path.join(self.args.keep, name), dirs_exist_ok=True)
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self):
        self.note(f"seed {self.seed}")
        try:
            self.folders = netplay_process.make_player_folders(
                self.args.make_data, self.args.source, self.root, dict.fromkeys(("host",) + CLIENTS, ""))
            self.play_first_game()
            self.play_resumed_game()
            self.check()
        except RuntimeError as e:
            self.failures.append(str(e))
        finally:
            print("\n".join(self.events))
            if self.failures:
                for name, p in self.players.items():
                    print(f"---- {name} (exit {p.proc.returncode})")
                    print("\n".join(f"{when - self.start:7.2f} {text}" for when, text in p.lines[-30:]))
            self.finish()
        if self.failures:
            print(f"FAILED: {'; '.join(self.failures)} (seed {self.seed})")
            return 1
        print(f"a saved game resumed with eight clients over bad links: passed (seed {self.seed}, "
              f"{time.monotonic() - self.start:.0f} s)")
        return 0


def check_resumed_game(args):
    """Runs the --resume game; returns the exit code."""
    return Run(args).run()
