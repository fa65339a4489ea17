#!/usr/bin/env python3
"""Compiles a window description from its text form into the binary form
stream ("TPF0") that the program reads at run time.

The text form:

    object Form1: TForm1
      Left = 234
      Caption = 'Form1'
      object Button1: TButton
        OnClick = Button1Click
      end
    end

Values are integers, 'quoted strings' (UTF-8; '' stands for one quote),
True, False, or identifiers (method names). A line whose first character
after the indentation is // is a comment and is skipped, as are blank lines;
there are no comments at the end of a line (after a value, // is part of
the value, and so an error). The binary layout is the one
platform/FormStream.h describes.
"""
import re
import struct
import sys

VA_INT8, VA_INT16, VA_INT32 = 2, 3, 4
VA_STRING, VA_IDENT, VA_FALSE, VA_TRUE = 6, 7, 8, 9
VA_UTF8STRING = 20

IDENT = r"[A-Za-z_][A-Za-z0-9_]*"


class DescriptionError(Exception):
    pass


def short_string(text: str) -> bytes:
    data = text.encode("utf-8")
    if len(data) > 255:
        raise DescriptionError(f"name too long: {text!r}")
    return bytes([len(data)]) + data


class Ident(str):
    """An identifier value (a method's name), apart from a quoted string."""


class Component:
    """One object of a description: its name, its class, its properties in
    order as (name, value) and the objects inside it."""

    def __init__(self, name, cls):
        self.name, self.cls = name, cls
        self.properties = []
        self.children = []

    def value(self, prop, default=None):
        """The decoded value of a property (int, str, bool or Ident)."""
        for key, value in self.properties:
            if key == prop:
                return value
        return default


def decode_value(raw: str, where: str):
    if re.fullmatch(r"-?[0-9]+", raw):
        n = int(raw)
        if not -(2**31) <= n < 2**31:
            raise DescriptionError(f"{where}: integer out of range")
        return n
    if raw.startswith("'"):
        if len(raw) < 2 or not raw.endswith("'") or "'" in raw[1:-1].replace("''", ""):
            raise DescriptionError(f"{where}: badly quoted string")
        return raw[1:-1].replace("''", "'")
    if raw in ("True", "False"):
        return raw == "True"
    if re.fullmatch(IDENT, raw):
        return Ident(raw)
    raise DescriptionError(f"{where}: cannot read the value {raw!r}")


def encode_value(value) -> bytes:
    if isinstance(value, bool):
        return bytes([VA_TRUE if value else VA_FALSE])
    if isinstance(value, int):
        if -128 <= value <= 127:
            return bytes([VA_INT8]) + struct.pack("<b", value)
        if -32768 <= value <= 32767:
            return bytes([VA_INT16]) + struct.pack("<h", value)
        return bytes([VA_INT32]) + struct.pack("<i", value)
    if isinstance(value, Ident):
        return bytes([VA_IDENT]) + short_string(value)
    text = value.encode("utf-8")
    if len(text) <= 255 and all(b < 0x80 for b in text):
        return bytes([VA_STRING, len(text)]) + text
    return bytes([VA_UTF8STRING]) + struct.pack("<I", len(text)) + text


def read_text(text: str, name: str = "<description>") -> Component:
    """The description's root object, its values checked."""
    root = None
    stack = []
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{name}:{number}"
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        if root is not None and not stack:
            raise DescriptionError(f"{where}: text after the root object")
        m = re.fullmatch(rf"object\s+({IDENT})\s*:\s*({IDENT})", line)
        if m:
            short_string(m.group(1)), short_string(m.group(2))  # each name fits the stream's length byte
            obj = Component(m.group(1), m.group(2))
            if stack:
                stack[-1].children.append(obj)
            else:
                root = obj
            stack.append(obj)
            continue
        if line == "end":
            if not stack:
                raise DescriptionError(f"{where}: 'end' without 'object'")
            stack.pop()
            continue
        m = re.fullmatch(rf"({IDENT})\s*=\s*(.+)", line)
        if m:
            if not stack:
                raise DescriptionError(f"{where}: property outside an object")
            if stack[-1].children:
                raise DescriptionError(f"{where}: properties must come before child objects")
            short_string(m.group(1))  # the property's name fits the stream's length byte
            stack[-1].properties.append((m.group(1), decode_value(m.group(2).strip(), where)))
            continue
        raise DescriptionError(f"{where}: cannot read {line!r}")
    if stack or root is None:
        raise DescriptionError(f"{name}: the root object is not closed with 'end'")
    return root


def _encode(obj: Component, out: bytearray):
    out += short_string(obj.cls) + short_string(obj.name)
    for key, value in obj.properties:
        out += short_string(key) + encode_value(value)
    out.append(0)  # end of properties
    for child in obj.children:
        _encode(child, out)
    out.append(0)  # end of children


def compile_text(text: str, name: str = "<description>") -> bytes:
    out = bytearray(b"TPF0")
    _encode(read_text(text, name), out)
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: formc.py DESCRIPTION OUTPUT\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            data = compile_text(f.read(), argv[1])
    except (OSError, UnicodeDecodeError, DescriptionError) as e:
        sys.stderr.write(f"formc: {e}\n")
        return 1
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
