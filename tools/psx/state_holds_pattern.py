#!/usr/bin/env python3
"""Checks that a save state holds the whole test pattern: the raw dump pattern_dump wrote, byte
for byte, somewhere in the state once its gzip or RZIP layer is taken off. The states the
emulators write are checked so before they are kept; where the image lies in each format is the
viewer's business, not this check's.

    state_holds_pattern.py PATTERN_DUMP STATE...
"""
import gzip
import struct
import sys
import zlib


def unwrapped(data):
    if data[:2] == b"\x1f\x8b":
        return gzip.decompress(data)
    if data[:8] == b"#RZIPv\x01#":
        out, at = bytearray(), 20
        while at < len(data):
            (length,) = struct.unpack_from("<I", data, at)
            out += zlib.decompress(data[at + 4:at + 4 + length])
            at += 4 + length
        return bytes(out)
    return data


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: state_holds_pattern.py PATTERN_DUMP STATE...")
    pattern = open(sys.argv[1], "rb").read()
    failed = False
    for path in sys.argv[2:]:
        state = unwrapped(open(path, "rb").read())
        at = state.find(pattern)
        if at < 0:
            print("%s: the pattern is not whole in its %d bytes" % (path, len(state)))
            failed = True
        else:
            print("%s: the pattern at byte %d of %d" % (path, at, len(state)))
    sys.exit(1 if failed else 0)


main()
