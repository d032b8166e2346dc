"""Lists a compound file with olefile, strict about structural defects.

usage: ole_dump.py IN LIST DATA
LIST gets "path<TAB>D|S<TAB>size" per element and a last line "clsid<TAB>{root class}";
DATA gets the stream bytes in the order listed.
"""
import sys

import olefile


def main():
    ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
    with open(sys.argv[2], "w", encoding="utf-8") as listing, open(sys.argv[3], "wb") as data:
        for entry in ole.listdir(streams=True, storages=True):
            path = "/".join(entry)
            kind = ole.get_type(entry)
            if kind == olefile.STGTY_STORAGE:
                listing.write(f"{path}\tD\t0\n")
            elif kind == olefile.STGTY_STREAM:
                body = ole.openstream(entry).read()
                if len(body) != ole.get_size(entry):
                    raise SystemExit(f"{path}: read {len(body)} of {ole.get_size(entry)} bytes")
                listing.write(f"{path}\tS\t{len(body)}\n")
                data.write(body)
        listing.write(f"clsid\t{ole.root.clsid}\n")
    ole.close()


if __name__ == "__main__":
    main()
