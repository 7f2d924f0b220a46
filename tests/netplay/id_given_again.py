#!/usr/bin/env python3
"""An id given again: a raw player on loopback floods a zr-netplay host with its roles (Command and Ready) and
file requests and closes, while another connects until it is given the same id. Nothing of the leaver's reaches
the newcomer: no file block it did not ask for, no roles naming it."""

import argparse
import socket
import struct
import sys
import time

from netplay_process import ServingHost, frame, read_exact

APP_DATA, JOIN_REQUEST, PLAYER_ID = 0x8006, 0x8007, 0x8003
ROLES_MESSAGE = 32
WAIT_SECONDS = 60  # the longest any one read waits


def app(body):
    return frame(APP_DATA, 0, body)


def join_request(name):
    return frame(JOIN_REQUEST, 0, name.encode().ljust(32, b"\0") + b"zrplayer".ljust(32, b"\0"))


def request(kind, sender):
    return struct.pack("<HHi", 14, kind, sender)


def roles(sender):
    # A game message: type 14, kind 3, sender, message id, chunk, length; then the player and its role flags.
    return struct.pack("<HHiHHH", 14, 3, sender, ROLES_MESSAGE, 0, 8) + struct.pack("<iI", sender, 0x400 | 0x800)


def read_frame(sock):
    head = read_exact(sock, 4)
    return head + read_exact(sock, struct.unpack("<i", head)[0] - 4)


def own_id(sock):
    # Another player's leave may be told before the own id.
    while True:
        f = read_frame(sock)
        if struct.unpack_from("<H", f, 4)[0] == PLAYER_ID:
            return struct.unpack_from("<i", f, 12)[0]


def trial(port, n):
    leaver = socket.create_connection(("127.0.0.1", port), timeout=5)
    lid = own_id(leaver)
    leaver.sendall(join_request(f"Leaver{n}") + app(request(24, lid)))
    while True:  # let in once its join reply comes
        f = read_frame(leaver)
        if struct.unpack_from("<H", f, 4)[0] == APP_DATA and struct.unpack_from("<H", f, 14)[0] in (21, 22):
            break
    flood = b""
    for _ in range(100):
        flood += app(roles(lid))
        for kind in range(10, 21, 2):
            flood += app(request(kind, lid))
    leaver.sendall(flood)
    leaver.close()
    while True:
        newcomer = socket.create_connection(("127.0.0.1", port), timeout=5)
        if own_id(newcomer) == lid:
            break
        newcomer.close()
        time.sleep(0.001)
    # Its own version request queues behind all the leaver sent: the host answers it after it has taken all that.
    newcomer.sendall(join_request(f"Next{n}") + app(request(24, lid)))
    newcomer.settimeout(WAIT_SECONDS)
    blocks = named = 0
    while True:
        f = read_frame(newcomer)
        if struct.unpack_from("<H", f, 4)[0] != APP_DATA:
            continue
        kind = struct.unpack_from("<H", f, 14)[0]
        if kind in (21, 22):
            break
        if 9 <= kind <= 19 and kind % 2 == 1:
            blocks += 1
        elif kind == 3 and struct.unpack_from("<H", f, 20)[0] == ROLES_MESSAGE and \
                struct.unpack_from("<i", f, 26)[0] == lid:
            named += 1
    newcomer.close()
    return blocks, named


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--netplay", required=True)
    parser.add_argument("--make-data", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--trials", type=int, default=12)
    args = parser.parse_args()
    with ServingHost(args.netplay, args.make_data, args.source, "zr-id-again-") as serving:
        port = serving.port
        if port is None:
            print("FAILED: the host did not listen")
            return 1
        reached = 0
        for n in range(args.trials):
            blocks, named = trial(port, n)
            reached += blocks > 0 or named > 0
            print(f"trial {n}: the newcomer got {blocks} file blocks and {named} roles naming it")
        if reached:
            print(f"FAILED: the leaver's packets reached the newcomer in {reached} of {args.trials} trials")
            return 1
        print("id given again: passed")
        return 0


if __name__ == "__main__":
    sys.exit(main())
