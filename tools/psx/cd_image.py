#!/usr/bin/env python3
"""Turns an ISO 9660 image (2,048-byte sectors) into the raw image of a CD-ROM data track in
Mode 2 Form 1, 2,352 bytes a sector, as a console disc is laid out: sync, header, subheader, the
data, EDC and the P and Q parity. Emulators that check each sector's error-correction codes take
no image without them.

    cd_image.py IN.iso OUT.bin
"""
import sys

SECTOR = 2048
SYNC = b"\x00" + b"\xff" * 10 + b"\x00"
SUBHEADER = b"\x00\x00\x08\x00" * 2  # file 0, channel 0, data, Form 1; written twice

# The GF(2^8) tables of the parity and the table of the EDC's CRC (polynomial 0xD8018001,
# reflected), as the CD-ROM standard defines them.
ECC_FORWARD = [0] * 256
ECC_BACKWARD = [0] * 256
EDC_TABLE = [0] * 256
for i in range(256):
    j = ((i << 1) ^ (0x11D if i & 0x80 else 0)) & 0xFF
    ECC_FORWARD[i] = j
    ECC_BACKWARD[i ^ j] = i
    edc = i
    for _ in range(8):
        edc = (edc >> 1) ^ (0xD8018001 if edc & 1 else 0)
    EDC_TABLE[i] = edc


def edc(data):
    value = 0
    for byte in data:
        value = (value >> 8) ^ EDC_TABLE[(value ^ byte) & 0xFF]
    return value


def parity(sector, major_count, minor_count, major_mult, minor_inc, dest):
    """One of the two parity blocks (P: 86 x 24, Q: 52 x 43) over the bytes from 12 on."""
    size = major_count * minor_count
    for major in range(major_count):
        index = (major >> 1) * major_mult + (major & 1)
        a = b = 0
        for _ in range(minor_count):
            value = sector[12 + index]
            index += minor_inc
            if index >= size:
                index -= size
            a ^= value
            b ^= value
            a = ECC_FORWARD[a]
        a = ECC_BACKWARD[ECC_FORWARD[a] ^ b]
        sector[dest + major] = a
        sector[dest + major + major_count] = a ^ b


def bcd(value):
    return (value // 10) << 4 | value % 10


def raw_sector(lba, data):
    address = lba + 150  # the two seconds of pregap before the first sector
    minute, second, frame = address // 4500, address // 75 % 60, address % 75
    header = bytes((bcd(minute), bcd(second), bcd(frame), 2))
    sector = bytearray(SYNC + header + SUBHEADER + data + bytes(280))
    sector[0x818:0x81C] = edc(sector[0x10:0x818]).to_bytes(4, "little")
    # In Mode 2 the parity is computed as if the header were zero.
    sector[12:16] = bytes(4)
    parity(sector, 86, 24, 2, 86, 0x81C)
    parity(sector, 52, 43, 86, 88, 0x8C8)
    sector[12:16] = header
    return sector


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: cd_image.py IN.iso OUT.bin")
    iso = open(sys.argv[1], "rb").read()
    if len(iso) % SECTOR:
        sys.exit("cd_image.py: %s is not whole 2,048-byte sectors" % sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        for lba in range(len(iso) // SECTOR):
            out.write(raw_sector(lba, iso[lba * SECTOR:(lba + 1) * SECTOR]))


main()
