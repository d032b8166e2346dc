#!/usr/bin/env python3
"""Decodes a note-and-expression data file on its own, one line per chunk, event record or
expression record, so that the engine's writer is checked against a second reader. Expression
bodies are shown as their run of variable-length quantities (ten-byte ones as signed)."""
import sys


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short file at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u(self, n):
        return int.from_bytes(self.take(n), "big")

    def vlq(self):
        v = 0
        for _ in range(10):
            b = self.u(1)
            v = (v << 7) | (b & 0x7F)
            if not b & 0x80:
                break
        return v


FIXED = {0x10: ("nrpn", 4), 0x20: ("rpn", 4), 0x30: ("voice", 3), 0xA0: ("polyafter", 2),
         0xB0: ("cc", 2), 0xC0: ("program", 1), 0xD0: ("aftertouch", 1), 0xE0: ("bend", 2)}


def record(r):
    no, dt, status = r.vlq(), r.vlq(), r.u(1)
    head = "ev no=%d dt=%d" % (no, dt)
    if status == 0x90:
        key, vel = r.u(1), r.u(1)
        gate = r.vlq()
        return head + " note key=%d vel=%d gate=%d gen=%d" % (key, vel, gate, r.u(1))
    if status in (0xFF, 0xF0):
        kind = "meta type=0x%02x" % r.u(1) if status == 0xFF else "sysex"
        n = r.vlq()
        return head + " %s data=%s" % (kind, r.take(n).hex())
    name, n = FIXED[status]
    return head + " %s %s" % (name, " ".join(str(b) for b in r.take(n)))


def expression(r):
    ident = []
    while True:
        b = r.u(1)
        ident.append(b & 0x7F)
        if not b & 0x80:
            break
    body = Reader(r.take(r.vlq()))
    values = []
    while body.pos < len(body.data):
        start = body.pos
        v = body.vlq()
        if body.pos - start == 10:
            v &= (1 << 64) - 1
            if v >= 1 << 63:
                v -= 1 << 64
        values.append(v)
    return "exp id=%s body=%s" % (".".join(str(i) for i in ident), ",".join(str(v) for v in values))


def main(path):
    r = Reader(open(path, "rb").read())
    tag, version, length, fmt, tracks, unit = r.take(4), r.u(4), r.u(4), r.u(2), r.u(2), r.u(2)
    assert tag == b"WHad" and version == 1 and length == 6, "bad header"
    print("WHad format=%d tracks=%d unit=%d" % (fmt, tracks, unit))
    for _ in range(tracks):
        assert r.take(4) == b"WTrk" and r.u(4) == 2, "bad track"
        blocks = r.u(2)
        print("WTrk blocks=%d" % blocks)
        for _ in range(blocks):
            assert r.take(4) == b"WBlk", "bad block"
            end = r.u(4)
            print("WBlk len=%d" % end)
            end += r.pos
            while r.pos < end:
                print(record(r))
            assert r.pos == end, "records overrun their block"
    rest = r.data[r.pos:]
    if rest[:4] == b"Expn":
        r.take(4)
        end = r.u(4)
        print("Expn len=%d" % end)
        end += r.pos
        while r.pos < end:
            print(expression(r))
        assert r.pos == end, "records overrun their chunk"
        rest = r.data[r.pos:]
    if rest:
        print("rest %s" % rest[:4].decode("ascii", "replace"))


if __name__ == "__main__":
    main(sys.argv[1])
