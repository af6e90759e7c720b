#!/usr/bin/env python3
"""Writes qsdvm.fp, the function panel file of the qsdvm driver, from the tables below.

Usage: makefp.py [OUTPUT]   (default: qsdvm.fp beside this script)
The file is big-endian: a 128-byte header, the user data types, the function tree, one
window record with its panel per function, the panels' controls and the help texts."""
import os
import struct
import sys

PREFIX = "qsdvm"
NAME = "Simulated DVM"

# id, C type text, dimLenPos (0 for arrays, -1 otherwise)
TYPES = [
    (1000, "ViSession", -1), (1001, "ViStatus", -1), (1002, "ViRsrc", -1),
    (1003, "ViBoolean", -1), (1004, "ViReal64", -1), (1005, "ViInt32", -1),
    (1006, "ViString", -1), (1007, "ViPSession", -1), (1008, "ViPReal64", -1),
    (1009, "ViReal64[]", 0), (1010, "ViChar[]", 0),
]
INPUT, OUTPUT, BINARY, RING_ASSOC, RETVAL, MESSAGE = "input", "output", "binary", "assoc", "retval", "message"
RING_INT, RING_REAL = "ring int", "ring real"
# function, help, controls: (kind, parameter position, type id, label, default, help). The
# default of an Assoc ring is its pairs; of a numeric ring (increment, maximum, minimum,
# default, display format), the format 4 scientific.
FUNCTIONS = [
    ("qsdvm_init", "Opens a session to the simulated voltmeter.", [
        (INPUT, 0, 1002, "Resource Name", '"COM1"', "The instrument's tarq address."),
        (BINARY, 1, 1003, "ID Query", ("Yes", "VI_TRUE", "No", "VI_FALSE"), "Checks the instrument's identity."),
        (BINARY, 2, 1003, "Reset", ("Yes", "VI_TRUE", "No", "VI_FALSE"), "Resets the instrument."),
        (OUTPUT, 3, 1007, "Instrument Handle", None, "The session."),
        (RETVAL, -1, 1001, "Status", None, "0, a warning or an error.")]),
    ("qsdvm_configure", "Sets the range and the trigger source.", [
        (INPUT, 0, 1000, "Instrument Handle", "", "The session."),
        (INPUT, 1, 1004, "Range", "10.0", "The range in volts."),
        (RING_ASSOC, 2, 1006, "Trigger Source", [("Immediate", "QSDVM_TRIG_IMMEDIATE "), ("Bus", "QSDVM_TRIG_BUS ")],
         "Where the trigger comes from."),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_setAperture", "Sets the integration time.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (RING_REAL, 1, 1004, "Aperture", (0.001, 1.0, 0.001, 0.02, 4), "The integration time in seconds."),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_read", "Takes one reading.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (OUTPUT, 1, 1008, "Reading", None, "The voltage."),
        (RETVAL, -1, 1001, "Status", None, ""),
        (MESSAGE, -1, 0, "", "Waits for the trigger.", "")]),
    ("qsdvm_readMany", "Adds several readings to the values given.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (RING_INT, 1, 1005, "Count", (1, 100, 1, 5, 0), "How many readings."),
        (INPUT, 2, 1009, "Readings", "", "Values the readings are added to."),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_toMillivolts", "Converts volts to millivolts.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (INPUT, 1, 1004, "Volts", "1.0", ""),
        (OUTPUT, 2, 1008, "Millivolts", None, ""),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_idn", "Reads the identity.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (OUTPUT, 1, 1010, "Identity", None, ""),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_error_message", "Explains a status.", [
        (INPUT, 0, 1000, "Instrument Handle", "VI_NULL", ""),
        (INPUT, 1, 1001, "Status Code", "0", ""),
        (OUTPUT, 2, 1010, "Message", None, ""),
        (RETVAL, -1, 1001, "Status", None, "")]),
    ("qsdvm_close", "Closes the session.", [
        (INPUT, 0, 1000, "Instrument Handle", "", ""),
        (RETVAL, -1, 1001, "Status", None, "")]),
]
CTRL_TYPE = {INPUT: 1, OUTPUT: 2, RING_INT: 3, RING_REAL: 3, BINARY: 4, RING_ASSOC: 5, RETVAL: 6, MESSAGE: 8}
RING_TYPE = {RING_INT: 2, RING_REAL: 3}


def name32(text):
    return text.encode().ljust(32, b"\0")[:32]


def texts(*items):
    return b"".join(t.encode() + b"\0" for t in items)


def kind_data(kind, default):
    if kind in (INPUT, MESSAGE):
        body = default.encode() + b"\0"
        return struct.pack(">i", len(body)) + body
    if kind in (OUTPUT, RETVAL):
        return b"\0" * 8 + struct.pack(">b", 0) + b"\0" * 4
    if kind == RING_INT:
        return struct.pack(">iiiiib", *default[:4], 0, default[4]) + b"\0" * 3
    if kind == RING_REAL:
        return struct.pack(">dddddb", *default[:4], 0, default[4]) + b"\0" * 3
    if kind == BINARY:
        body = texts(default[0], default[1], default[2], default[3])
        return struct.pack(">hbb", len(body), 0, 1) + body
    body = b"".join(texts(label, value) for label, value in default)
    return struct.pack(">iiii", 0, 0, len(default), len(body)) + body


def place(c):
    """A control's y and x: two columns, the right one set a little higher, as panels drawn by hand
    often are; the left one leaves room for a slider's labels."""
    row, column = divmod(c, 2)
    return 50 + 80 * row - 10 * column, 90 + 170 * column


class Image:
    """Bytes with offsets patched in once the parts after them are placed."""

    def __init__(self):
        self.data = bytearray()
        self.patches = []  # (position, key)
        self.places = {}

    def here(self):
        return len(self.data)

    def add(self, blob):
        self.data += blob

    def ref(self, key):
        self.patches.append((self.here(), key))
        self.add(b"\0\0\0\0")

    def place(self, key):
        self.places[key] = self.here()

    def help(self, key, text, trailing):
        if not text:
            return
        self.place(key)
        body = text.encode() + b"\0"
        self.add(struct.pack(">ii", len(body) + 1, 0) + body + (b"\0" if trailing else b""))

    def finish(self):
        for pos, key in self.patches:
            struct.pack_into(">i", self.data, pos, self.places.get(key, 0))
        return bytes(self.data)


def build():
    img = Image()
    nodes = [(0, 0, PREFIX, NAME + " driver.")] + [(2, 1, f[0], None) for f in FUNCTIONS]
    img.add(struct.pack(">Iii", 0x73FE01BA, 4, 0))
    img.ref("tree")
    img.add(struct.pack(">i", len(nodes)))
    img.ref("windows")
    img.add(struct.pack(">iii", 0, 0, len(TYPES)))
    img.add(struct.pack(">i", 0))  # no AutoLoadList
    img.add(b"\0" * 24 + struct.pack(">hh", 0, 0) + struct.pack(">b", 0) + b"\0" * 3)
    img.add(PREFIX.encode().ljust(9, b"\0") + b"\0" * 3 + NAME.encode().ljust(41, b"\0") + b"\0" * 3)
    assert img.here() == 128
    for tid, text, dim in TYPES:
        img.add(struct.pack(">hhhhhh", 0, 0, len(text), tid, 0, dim) + text.encode())
    img.place("tree")
    for i, (kind, level, name, help_text) in enumerate(nodes):
        img.add(struct.pack(">bbbb", kind, level, 0, 0))
        if help_text:
            img.ref(("node", i))
        else:
            img.add(b"\0\0\0\0")
        img.add(name32(name))
    img.place("windows")
    for f, (name, _, controls) in enumerate(FUNCTIONS):
        img.add(struct.pack(">ihhhh", 0, 0, 0, 1, 0))
        img.ref(("panel", f))
        img.ref(("controls", f))
        img.add(struct.pack(">hhhhhh", len(controls), 0, 0, 0, 260, 400) + bytes(4) + name32(name))
    for f, (name, _, controls) in enumerate(FUNCTIONS):
        img.place(("controls", f))
        for c, (kind, pos, tid, label, _, help_text) in enumerate(controls):
            img.ref(("ctrl", f, c) if help_text else ("none",))
            y, x = place(c)
            img.add(struct.pack(">hhhHbbh", y, x, pos, tid, CTRL_TYPE[kind], RING_TYPE.get(kind, 0), 0) + bytes(4) + name32(label))
        for kind, _, _, _, default, _ in controls:
            img.add(kind_data(kind, default))
    img.help(("node", 0), nodes[0][3], True)
    for f, (name, help_text, controls) in enumerate(FUNCTIONS):
        img.help(("panel", f), help_text, False)
        for c, control in enumerate(controls):
            img.help(("ctrl", f, c), control[5], False)
    return img.finish()


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "qsdvm.fp")
    with open(out, "wb") as f:
        f.write(build())
