#!/usr/bin/env python3
"""Writes a small GeoIP country database in the MaxMind DB format.

It is our own sample, not MaxMind's data: one search-tree node over IPv4
addresses, where every address whose first bit is 1 resolves to the country
record "ZZ" and every other address to nothing. A core that reads MaxMind DB
files opens it like a real country database. The build ships one as the
client's asset and gives the service stand-in a newer one (another build
epoch), so a development run sees a new database published.

usage: make-geoip-sample.py OUTPUT [--build-epoch SECONDS] [--description TEXT]
"""

import argparse
import struct
from pathlib import Path

METADATA_MARKER = b"\xab\xcd\xefMaxMind.com"


def control(type_number, size):
    # Types 1-7 sit in the control byte, the extended ones in the byte after
    # it; sizes from 29 to 284 take one more byte.
    if size >= 285:
        raise ValueError("sizes above 284 are not needed here")
    size_bits, extra = (size, b"") if size < 29 else (29, bytes([size - 29]))
    if type_number <= 7:
        return bytes([(type_number << 5) | size_bits]) + extra
    return bytes([size_bits, type_number - 7]) + extra


def uint(type_number, value):
    raw = value.to_bytes((value.bit_length() + 7) // 8, "big") if value else b""
    return control(type_number, len(raw)) + raw


def encode(value):
    if isinstance(value, str):
        raw = value.encode("utf-8")
        return control(2, len(raw)) + raw
    if isinstance(value, tuple):  # (type name, number)
        kind, number = value
        return uint({"uint16": 5, "uint32": 6, "uint64": 9}[kind], number)
    if isinstance(value, list):
        return control(11, len(value)) + b"".join(encode(item) for item in value)
    if isinstance(value, dict):
        return control(7, len(value)) + b"".join(encode(k) + encode(v) for k, v in value.items())
    raise TypeError(type(value))


def database(build_epoch, description):
    node_count = 1
    record_size = 24
    no_data = node_count
    # A record pointing into the data section holds node_count + 16 + offset.
    country_record = node_count + 16 + 0
    tree = struct.pack(">I", no_data)[1:] + struct.pack(">I", country_record)[1:]
    data = encode({"country": {"iso_code": "ZZ", "names": {"en": "Trevo sample"}}})
    metadata = encode({
        "binary_format_major_version": ("uint16", 2),
        "binary_format_minor_version": ("uint16", 0),
        "build_epoch": ("uint64", build_epoch),
        "database_type": "GeoIP2-Country",
        "description": {"en": description},
        "ip_version": ("uint16", 4),
        "languages": ["en"],
        "node_count": ("uint32", node_count),
        "record_size": ("uint16", record_size),
    })
    return tree + bytes(16) + data + METADATA_MARKER + metadata


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--build-epoch", type=int, default=1700000000)
    parser.add_argument("--description", default="Trevo sample country database")
    args = parser.parse_args()
    out = Path(args.output)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(database(args.build_epoch, args.description))


if __name__ == "__main__":
    main()
