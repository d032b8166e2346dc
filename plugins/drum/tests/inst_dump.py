"""Prints the drum map file as an independent reader sees it: one line per stream,
"storage/stream<TAB>count<TAB>values..." with the archive's element count and its elements
(bytes of a layout, 32-bit colours of a table as hex).

usage: inst_dump.py FILE
"""
import struct
import sys

import olefile


def main():
    ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
    for entry in sorted(ole.listdir(streams=True, storages=False)):
        body = ole.openstream(entry).read()
        count, at = struct.unpack_from("<H", body, 0)[0], 2
        if count == 0xFFFF:
            count, at = struct.unpack_from("<I", body, 2)[0], 6
        if entry[0] == "Inst Layout":
            values = [str(b) for b in body[at:at + count]]
        else:
            values = ["%06X" % v for v in struct.unpack_from("<%dI" % count, body, at)]
        print("/".join(entry), count, " ".join(values), sep="\t")
    ole.close()


if __name__ == "__main__":
    main()
