"""Make and read the bytes of "setup.dbt" (the 1764-byte settings record) in
end-to-end tests: build a record from a few named fields, write it, read one
back as a dict, and compare reserved stretches.

    from setupdbt import make_record, write_record, read_record
    write_record(path, make_record(printer_port=5, def_acct="HOME.DB"))
    assert read_record(path)["printer_port"] == 5
"""

import struct

SIZE = 1764

# name: (offset, width, kind); kind "word" is 16-bit little-endian,
# "byte" one byte, "text" NUL-terminated text, "codes" an escape code string,
# "raw" bytes kept as they are.
FIELDS = {
    "screen_bg": (0, 2, "word"),
    "screen_fg": (2, 2, "word"),
    "menu_bg": (4, 2, "word"),
    "menu_fg": (6, 2, "word"),
    "info_bg": (8, 2, "word"),
    "info_fg": (10, 2, "word"),
    "help_bg": (12, 2, "word"),
    "help_fg": (14, 2, "word"),
    "printer_port": (16, 2, "word"),
    "def_acct": (18, 20, "text"),
    "reserved_1": (1088, 70, "raw"),
    "chk_type": (1158, 2, "word"),
    "sensor_off_codes": (1160, 15, "codes"),
    "sensor_on_codes": (1175, 15, "codes"),
    "opt1_on_codes": (1190, 15, "codes"),
    "opt1_off_codes": (1205, 15, "codes"),
    "opt2_on_codes": (1220, 15, "codes"),
    "opt2_off_codes": (1235, 15, "codes"),
    "serial_init": (1250, 2, "word"),
    "num_lock_on": (1252, 1, "byte"),
    "reserved_2": (1253, 511, "raw"),
}
ACCT_DIR = 38       # 15 slots of 70 bytes
ACCT_SLOT = 70
ACCT_SLOTS = 15

# What `setupdbt new` writes: readable colours, LPT1, 9600 8N1.
DEFAULTS = {
    "screen_bg": 0x1000, "screen_fg": 0x0F00,
    "menu_bg": 0x3000, "menu_fg": 0x0000,
    "info_bg": 0x7000, "info_fg": 0x0100,
    "help_bg": 0x2000, "help_fg": 0x0F00,
    "printer_port": 1,
    "serial_init": 0xE3,
}


def _put(buf, name, value):
    offset, width, kind = FIELDS[name]
    if kind == "word":
        struct.pack_into("<H", buf, offset, value)
    elif kind == "byte":
        buf[offset] = value
    else:
        data = value.encode("latin-1") if isinstance(value, str) else bytes(value)
        limit = width if kind == "raw" else width - 1  # room for the NUL
        if len(data) > limit:
            raise ValueError(f"{name}: {len(data)} bytes do not fit in {width}")
        buf[offset:offset + width] = data + bytes(width - len(data))


def make_record(defaults=True, acct_dir=None, **fields):
    """A 1764-byte record: the tool's defaults (or zeros), then `fields`.
    acct_dir is a list of up to 15 slot texts (None leaves a slot zero)."""
    buf = bytearray(SIZE)
    for name, value in ({**DEFAULTS, **fields} if defaults else fields).items():
        _put(buf, name, value)
    for i, text in enumerate(acct_dir or []):
        if text is not None:
            data = text.encode("latin-1")[:ACCT_SLOT - 1]
            start = ACCT_DIR + i * ACCT_SLOT
            buf[start:start + ACCT_SLOT] = data + bytes(ACCT_SLOT - len(data))
    return bytes(buf)


def parse_record(data):
    """The fields of a record as a dict; a short record reads as zero-padded."""
    buf = bytes(data[:SIZE]) + bytes(max(0, SIZE - len(data)))
    out = {}
    for name, (offset, width, kind) in FIELDS.items():
        chunk = buf[offset:offset + width]
        if kind == "word":
            out[name] = struct.unpack_from("<H", chunk)[0]
        elif kind == "byte":
            out[name] = chunk[0]
        elif kind == "text":
            out[name] = chunk.split(b"\0", 1)[0].decode("latin-1")
        elif kind == "codes":
            out[name] = list(chunk.split(b"\0", 1)[0])
        else:
            out[name] = chunk
    out["acct_dir"] = [
        buf[ACCT_DIR + i * ACCT_SLOT:ACCT_DIR + (i + 1) * ACCT_SLOT].split(b"\0", 1)[0].decode("latin-1")
        for i in range(ACCT_SLOTS)
    ]
    return out


def write_record(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read_record(path):
    with open(path, "rb") as f:
        return parse_record(f.read())


def reserved_bytes(data):
    """The two reserved stretches, to check that a save left them alone."""
    a, b = FIELDS["reserved_1"], FIELDS["reserved_2"]
    return bytes(data[a[0]:a[0] + a[1]]) + bytes(data[b[0]:b[0] + b[1]])


if __name__ == "__main__":
    import sys
    for path in sys.argv[1:]:
        for key, value in read_record(path).items():
            if not key.startswith("reserved"):
                print(f"{key}: {value!r}")
