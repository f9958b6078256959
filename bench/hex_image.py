#!/usr/bin/env python3
"""Prints a digest of the bytes in an Intel hex file or of a raw image at a
given address, as 'lowest highest sha1', so that object files of different
assemblers can be compared.  usage: hex_image.py FILE.hex | FILE.bin ADDRESS_HEX"""
import hashlib
import sys


def from_hex(path):
    image = {}
    base = 0
    for text in open(path):
        text = text.strip()
        if not text.startswith(":"):
            continue
        record = bytes.fromhex(text[1:])
        count, address, kind = record[0], record[1] << 8 | record[2], record[3]
        if kind == 0:
            for i in range(count):
                image[base + address + i] = record[4 + i]
        elif kind == 2:
            base = (record[4] << 8 | record[5]) << 4
        elif kind == 4:
            base = (record[4] << 8 | record[5]) << 16
    return image


def main():
    if len(sys.argv) == 3:
        data = open(sys.argv[1], "rb").read()
        start = int(sys.argv[2], 16)
        image = {start + i: b for i, b in enumerate(data)}
    else:
        image = from_hex(sys.argv[1])
    low, high = min(image), max(image)
    block = bytes(image.get(a, 0) for a in range(low, high + 1))
    print("%04X %04X %s" % (low, high, hashlib.sha1(block).hexdigest()))


main()
