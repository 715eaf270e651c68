#!/usr/bin/env python3
"""Writes the small seed corpora of the fuzz targets into fuzz/corpus/<target>/ (run it again
after a record layout changes; the seeds are generated, not collected)."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
PROFILE, MACRO, GUN = 59088, 856, 576


def name_field(text):
    raw = text.encode("utf-16-le")[:98]
    return raw + b"\0" * (100 - len(raw))


def profile(name="Profile1"):
    rec = bytearray(PROFILE)
    rec[0:100] = name_field(name)
    return bytes(rec)


def macro(folder="Work", name="Copy", actions=2):
    rec = bytearray(MACRO)
    rec[0:100] = name_field(folder)
    rec[100:200] = name_field(name)
    rec[204] = actions
    return bytes(rec)


def gun(folder="Guns", name="AK", bullets=3):
    rec = bytearray(GUN)
    rec[0:100] = name_field(folder)
    rec[100:200] = name_field(name)
    rec[200] = bullets
    return bytes(rec)


def report(*b):
    b = list(b) + [0] * (7 - len(b))
    return bytes(b + [(0xFF - sum(b)) & 0xFF])


INI = (b"[Default]\nVID=1209\nPID=0001\nSensor=3335\nDistance=1\nDistance_Value=3,5,7,9,11,13,15,17\n"
       b"Password=Qw3#rt\nVer_H=1\nVer_L=2\nUpdate=0\n[BUTTON]\n1=00,00,00,00,01\n8=01,02,03,04,00\n")

SEEDS = {
    "fuzz_config": {
        "plain.ini": INI,
        "utf16.ini": b"\xff\xfe" + INI.decode().encode("utf-16-le"),
        "quoted.ini": b"; comment\n[default]\n vid = \"abc\" \nsensor=0x10\n[button]\n32=ff,ff,ff,ff,ff\n",
    },
    "fuzz_record_files": {
        "state": bytes([0]) + struct.pack("<ii", 1, 0),
        "profiles": bytes([1]) + profile("A") + profile("B")[:100],
        "macros": bytes([2]) + macro() + macro("Work", "", 0),
        "guns": bytes([3]) + gun() + gun("Guns", "M4", 30),
        "template": bytes([4]) + profile("Default")[:4000],
    },
    "fuzz_profile_import": {
        "one": bytes([2]) + profile("Mine"),
        "short": bytes([1]) + profile("Mine")[:200],
    },
    "fuzz_library_import": {
        "macro_item": bytes([0, 1]) + macro() + macro("X", "Y"),
        "macro_folder": bytes([2, 0]) + macro("Set", "", 0) + macro("Set", "a") + macro("Set", "b"),
        "gun_item": bytes([1, 1]) + gun() + gun("Z", "W"),
        "gun_folder": bytes([3, 0]) + gun("Set", "", 0) + gun("Set", "a"),
    },
    "fuzz_ctl_show_trace": {
        "state": bytes([0]) + struct.pack("<ii", 2, 0),
        "macros": bytes([2]) + macro(),
        "gbin": bytes([7]) + gun(),
        "trace": bytes([10, 250]) + profile("T") + INI,
        "trace_scrambled": bytes([0x80 | 10, 250]) + profile("T") + INI,
    },
    "fuzz_device": {
        "event": bytes([0]) + report(0xE5, 0x07, 0x00, 0x03),
        "event_id": bytes([0]) + b"\0" + report(0xE5, 0x05, 0x00, 0x02),
        "answer": bytes([0]) + b"\0" + report(0x80, 1, 2),
        "hid_id": bytes([0]) + b"0003:00001209:00000001",
        "events": bytes([2]) + b"h\0\1" + b"P\1" + b"E\x07\x00\x00\x03" + b"E\x05\x00\x00\x02" + b"P\0",
        "virtual": bytes([1]) + b"h\0\1" + b"g\1" + report(0x80, 1, 2) + b"s\1" + b"g\1" + report(0x8b, 0, 0, 0x40)
        + b"h\0\1" + b"w\1" + b"w\0",
    },
}

for target, files in SEEDS.items():
    d = os.path.join(ROOT, target)
    os.makedirs(d, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
