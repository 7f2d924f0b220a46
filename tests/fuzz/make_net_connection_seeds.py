#!/usr/bin/env python3
# Writes the seed scripts of the connections fuzz target into corpus/net_connections: real exchanges between raw
# peers, a host and clients (a join with its version check, lines, game messages, leaves, a frame split in two,
# deadlines passed, a full host, a client of a raw host).
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

# The steps, in the target's order.
(HOST_POLL, PEER_BYTES, PEER_FRAME, PEER_REPEAT, PEER_CLOSE, PEER_CONNECT, HOST_LINE, HOST_GAME, HOST_DROP,
 HOST_STATUS, HOST_LEAVE, HOST_END, CLIENT_START, FAKE_BYTES, FAKE_FRAME, FAKE_CLOSE, CLIENT_POLL, CLIENT_LINE,
 CLIENT_GAME, CLIENT_REQUEST, CLIENT_LEAVE, CLIENT_END, CLIENT_VERSION, CLOCK, TOGETHER, DISCOVERY) = range(26)
LEAVE_BEGIN, LEAVE_STEP, LEAVE_NOW = range(3)
REQ_VERSION, REQ_FILE, REQ_JOIN, REQ_STATUS, REQ_QUIT, REQ_SIGNAL = range(6)
# Clock steps by index: 1, 50, 500, 1000, 2000, 2600, 4999, 5001, 7600, 9999, 10001, 29999, 30001, 180001 ms.
MS_500, MS_1000, MS_5001, MS_10001, MS_30001 = 2, 3, 7, 10, 12

PLAYER_INFO, DELETE_PLAYER, PLAYER_ID, PING, PING_REPLY, APP_DATA, JOIN_REQUEST, JOIN_RESULT = range(1, 9)


def length(n):
    return bytes([n]) if n < 255 else b'\xff' + struct.pack('<H', n)


def blob(data):
    return length(len(data)) + data


def frame_bytes(kind, target, body):
    return struct.pack('<iHHi', 12 + len(body), 0x8000 + kind, 0, target) + body


def frame_step(kind, target, body):
    # The script's frame: its type, target and body; the target fills in the length.
    return bytes([kind, target & 0xFF]) + blob(body)


def name(text, width=32):
    return text.encode()[:width].ljust(width, b'\0')


def text_line(sender, text):
    return struct.pack('<HHiiiI', 10, 0, sender, 0, -1, 0) + text.encode() + b'\0\0\0'


def request(sender, kind):
    return struct.pack('<HHi', 14, kind, sender)


def message(sender, mid, payload):
    return request(sender, 3) + struct.pack('<HHH', mid, 0, len(payload)) + payload


def peer_frame(peer, kind, target, body):
    return bytes([PEER_FRAME, peer]) + frame_step(kind, target, body)


def fake_frame(client, kind, target, body):
    return bytes([FAKE_FRAME, client]) + frame_step(kind, target, body)


def join(peer, who, player=None):
    # Connects (as id `player`, by default the peer's number + 1), joins, asks for the version, is answered and let in.
    player = peer + 1 if player is None else player
    return (bytes([PEER_CONNECT]) + peer_frame(peer, JOIN_REQUEST, 0, name(who) + name('zrplayer'))
            + peer_frame(peer, APP_DATA, 0, request(player, 24)) + bytes([HOST_POLL, 0]))


def client_start(client, to_host, who):
    return bytes([CLIENT_START, client, 1 if to_host else 0]) + blob(who.encode())


line = frame_bytes(APP_DATA, -2, text_line(1, 'Engine 4 is on scene'))
seeds = {
    'join_version': join(0, 'Ann') + peer_frame(0, APP_DATA, -2, struct.pack('<HHiHH', 12, 0, 1, 1, 0))
    + bytes([HOST_POLL, 0]),
    'chat_line': join(0, 'Ann') + peer_frame(0, APP_DATA, -2, text_line(1, 'Hello')) + bytes([HOST_POLL, 0])
    + bytes([HOST_LINE]) + blob(b'Welcome') + b'\x00\x00',
    'game_message': join(0, 'Ann') + peer_frame(0, APP_DATA, 0, message(1, 32, struct.pack('<iI', 1, 4)))
    + bytes([HOST_POLL, 0, HOST_GAME, 42 - 30]) + blob(bytes(range(200))),
    'split_frame': bytes([PEER_CONNECT, PEER_BYTES, 0]) + blob(frame_bytes(JOIN_REQUEST, 0, name('Ann') + name('pw'))[:30])
    + bytes([PEER_BYTES, 0]) + blob(frame_bytes(JOIN_REQUEST, 0, name('Ann') + name('pw'))[30:])
    + bytes([PEER_BYTES, 0]) + blob(line[:7]) + bytes([CLOCK, MS_1000, PEER_BYTES, 0]) + blob(line[7:]),
    'peer_leaves': join(0, 'Ann') + join(1, 'Bob') + peer_frame(1, APP_DATA, 0, struct.pack('<HHi', 13, 0, 2))
    + bytes([PEER_CLOSE, 1, HOST_POLL, 0, PEER_CONNECT]),
    'deadlines_and_reuse': bytes([PEER_CONNECT, PEER_CONNECT, CLOCK, MS_10001, PEER_CONNECT]) + join(3, 'Cy', 2)
    + bytes([CLOCK, MS_5001, CLOCK, MS_30001, PEER_CONNECT]),
    'full_host': bytes([PEER_CONNECT] * 4 + [PEER_CLOSE, 1, PEER_CONNECT, HOST_DROP, 2, 0, PEER_CLOSE, 2]),
    'flood': join(0, 'Ann') + bytes([PEER_REPEAT, 0]) + struct.pack('<H', 59) + frame_step(APP_DATA, -2, text_line(1, 'x'))
    + bytes([HOST_POLL, 0]),
    'client_joins_host': client_start(0, True, 'Bob') + bytes([CLIENT_REQUEST, 0, REQ_JOIN]) + blob(b'Bob')
    + bytes([CLIENT_VERSION, 0, CLIENT_LINE, 0, 2]) + blob(b'Ladder 7 needs water') + bytes([HOST_POLL, 0, CLIENT_POLL, 0, 0])
    + bytes([CLIENT_GAME, 0, 44 - 30]) + blob(bytes(600)) + bytes([HOST_POLL, 0, CLIENT_POLL, 0, 0])
    + bytes([CLIENT_LEAVE, 0, LEAVE_BEGIN, CLIENT_LEAVE, 0, LEAVE_STEP, HOST_POLL, 0, CLIENT_LEAVE, 0, LEAVE_STEP])
    + bytes([CLOCK, MS_500, CLIENT_LEAVE, 0, LEAVE_STEP, CLIENT_END, 0]),
    'host_leaves': client_start(1, True, 'Dee') + bytes([CLIENT_REQUEST, 1, REQ_JOIN]) + blob(b'Dee') + join(0, 'Ann')
    + bytes([HOST_LEAVE, LEAVE_BEGIN, HOST_LEAVE, LEAVE_STEP, CLIENT_POLL, 1, 0, PEER_CLOSE, 0, HOST_LEAVE, LEAVE_STEP]),
    'client_of_raw_host': client_start(0, False, 'Eve') + fake_frame(0, PLAYER_ID, 3, struct.pack('<i', 3))
    + fake_frame(0, PLAYER_INFO, 3, struct.pack('<i', 0) + name('Host Player'))
    + fake_frame(0, JOIN_RESULT, 3, struct.pack('<i', 16))
    + bytes([FAKE_BYTES, 0]) + blob(frame_bytes(APP_DATA, 3, request(0, 21) + b'1.503'.ljust(12, b'\0')))
    + bytes([CLIENT_VERSION, 0]) + fake_frame(0, PING, 3, struct.pack('<i', 77000)) + bytes([CLIENT_POLL, 0, 0])
    + fake_frame(0, APP_DATA, 3, text_line(0, 'Hi Eve')) + bytes([CLIENT_LINE, 0, 9]) + blob(b'hello')
    + bytes([CLIENT_POLL, 0, 0, CLOCK, MS_5001, CLOCK, MS_30001, CLIENT_POLL, 0, 0]),
    'requests_and_refusal': client_start(0, True, 'Bob') + bytes([CLIENT_REQUEST, 0, REQ_JOIN]) + blob(b'Bob')
    + bytes([CLIENT_REQUEST, 0, REQ_FILE, 8, CLIENT_REQUEST, 0, REQ_FILE, 14, CLIENT_REQUEST, 0, REQ_VERSION])
    + bytes([HOST_POLL, 1, CLIENT_POLL, 0, 0]) + bytes([CLIENT_VERSION, 0, CLIENT_POLL, 0, 0]),
    'relay_to_one': join(0, 'Ann') + join(1, 'Bob') + peer_frame(0, APP_DATA, 2, text_line(1, 'to Bob only'))
    + peer_frame(1, APP_DATA, -2, struct.pack('<HHiHH', 12, 0, 2, 1, 0)) + bytes([HOST_POLL, 0])
    + peer_frame(1, PING_REPLY, 0, struct.pack('<i', 2)),
    'short_frames': bytes([PEER_CONNECT, PEER_BYTES, 0]) + blob(struct.pack('<iHH', 8, 0x8006, 0))
    + bytes([PEER_BYTES, 0]) + blob(struct.pack('<iHHi', 12, 0x8006, 0, 0)) + bytes([PEER_BYTES, 0])
    + blob(struct.pack('<i', 4)) + bytes([PEER_CONNECT, PEER_BYTES, 1]) + blob(struct.pack('<i', 645) + bytes(20)),
    'raw_host_refuses': client_start(1, False, 'Fay') + fake_frame(1, PLAYER_ID, 2, struct.pack('<i', 2))
    + fake_frame(1, APP_DATA, 2, request(0, 22) + b'1.503'.ljust(12, b'\0'))
    + fake_frame(1, APP_DATA, 2, struct.pack('<HH8sI', 15, 0, b'', 2) + struct.pack('<iHH', 0, 0x400, 0)
                 + struct.pack('<iHH', 2, 1, 0))
    + bytes([CLIENT_VERSION, 1, FAKE_CLOSE, 1, CLIENT_POLL, 1, 0, CLIENT_LEAVE, 1, LEAVE_BEGIN, CLIENT_LEAVE, 1, LEAVE_STEP]),
    'together': join(0, 'Ann') + client_start(0, True, 'Bob') + bytes([CLIENT_REQUEST, 0, REQ_JOIN]) + blob(b'Bob')
    + bytes([TOGETHER, 7, PEER_FRAME, 0, APP_DATA, 0xFE]) + blob(text_line(1, 'all at once')) + bytes([HOST_POLL, 0])
    + bytes([CLIENT_LINE, 0, 0]) + blob(b'me too') + bytes([PEER_CLOSE, 0, CLIENT_LEAVE, 0, LEAVE_BEGIN, CLOCK, MS_5001])
    + bytes([HOST_LEAVE, LEAVE_BEGIN, HOST_LEAVE, LEAVE_STEP, CLIENT_LEAVE, 0, LEAVE_STEP]),
    'discovery': bytes([DISCOVERY, 4]) + b'TNMG' + bytes([DISCOVERY, 5]) + b'TNMGx' + bytes([DISCOVERY, 3]) + b'TNM'
    + bytes([PEER_CONNECT, DISCOVERY, 4]) + b'TNMG',
    'share_limit': join(0, 'Ann') + bytes([PEER_REPEAT, 0]) + struct.pack('<H', 1999)
    + frame_step(APP_DATA, 0, message(1, 31, bytes(16))) + bytes([HOST_POLL, 0, PEER_CONNECT]),
    'slow_frame_and_pings': bytes([PEER_CONNECT, PEER_BYTES, 0])
    + blob(frame_bytes(JOIN_REQUEST, 0, name('Ann') + name('pw'))[:20]) + join(1, 'Bob', 2)
    + bytes([CLOCK, MS_5001]) + peer_frame(1, PING_REPLY, 0, struct.pack('<i', 2)) + bytes([CLOCK, 8, CLOCK, MS_5001])
    + peer_frame(1, PING, 0, struct.pack('<i', 1)) + bytes([CLOCK, MS_30001]),
    'setup_accounts': bytes([1 | 2 << 1]) + join(0, 'Ann') + bytes([PEER_CONNECT])
    + peer_frame(1, JOIN_REQUEST, 0, name('Dan') + name('zrplayer'))
    + peer_frame(1, JOIN_REQUEST, 0, name('Cy') + name('zrplayer')) + bytes([PEER_CLOSE, 0]) + join(0, 'Ann')
    + client_start(0, True, 'Bob') + bytes([CLIENT_REQUEST, 0, REQ_JOIN]) + blob(b'Bob') + bytes([CLIENT_END, 0]),
    'setup_one_slot': bytes([0, PEER_CONNECT, PEER_CONNECT, PEER_CLOSE, 0, PEER_CONNECT]) + client_start(0, True, 'Gus')
    + bytes([PEER_CLOSE, 2]) + client_start(1, True, 'Hal') + bytes([HOST_END, CLIENT_POLL, 1, 0]),
}
# Each script opens with the host's set-up: bit 0 accounts required, then (value >> 1) % 3 + 1 client slots.
SETUP = bytes([2 << 1])
folder = os.path.join(here, 'corpus', 'net_connections')
os.makedirs(folder, exist_ok=True)
for seed, content in seeds.items():
    with open(os.path.join(folder, seed), 'wb') as f:
        f.write(content if seed.startswith('setup_') else SETUP + content)
