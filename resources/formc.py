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


def encode_value(raw: str, where: str) -> bytes:
    if re.fullmatch(r"-?[0-9]+", raw):
        n = int(raw)
        if -128 <= n <= 127:
            return bytes([VA_INT8]) + struct.pack("<b", n)
        if -32768 <= n <= 32767:
            return bytes([VA_INT16]) + struct.pack("<h", n)
        if -(2**31) <= n < 2**31:
            return bytes([VA_INT32]) + struct.pack("<i", n)
        raise DescriptionError(f"{where}: integer out of range")
    if raw.startswith("'"):
        if len(raw) < 2 or not raw.endswith("'") or "'" in raw[1:-1].replace("''", ""):
            raise DescriptionError(f"{where}: badly quoted string")
        text = raw[1:-1].replace("''", "'").encode("utf-8")
        if len(text) <= 255 and all(b < 0x80 for b in text):
            return bytes([VA_STRING, len(text)]) + text
        return bytes([VA_UTF8STRING]) + struct.pack("<I", len(text)) + text
    if raw == "True":
        return bytes([VA_TRUE])
    if raw == "False":
        return bytes([VA_FALSE])
    if re.fullmatch(IDENT, raw):
        return bytes([VA_IDENT]) + short_string(raw)
    raise DescriptionError(f"{where}: cannot read the value {raw!r}")


def compile_text(text: str, name: str = "<description>") -> bytes:
    out = bytearray(b"TPF0")
    # For each open object: have its properties been closed yet?
    stack = []
    finished_root = False
    for number, line in enumerate(text.splitlines(), 1):
        where = f"{name}:{number}"
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        if finished_root:
            raise DescriptionError(f"{where}: text after the root object")
        m = re.fullmatch(rf"object\s+({IDENT})\s*:\s*({IDENT})", line)
        if m:
            if stack and not stack[-1]:
                out.append(0)  # end of the parent's properties
                stack[-1] = True
            out += short_string(m.group(2)) + short_string(m.group(1))
            stack.append(False)
            continue
        if line == "end":
            if not stack:
                raise DescriptionError(f"{where}: 'end' without 'object'")
            if not stack.pop():
                out.append(0)  # end of properties
            out.append(0)  # end of children
            finished_root = not stack
            continue
        m = re.fullmatch(rf"({IDENT})\s*=\s*(.+)", line)
        if m:
            if not stack:
                raise DescriptionError(f"{where}: property outside an object")
            if stack[-1]:
                raise DescriptionError(f"{where}: properties must come before child objects")
            out += short_string(m.group(1)) + encode_value(m.group(2).strip(), where)
            continue
        raise DescriptionError(f"{where}: cannot read {line!r}")
    if stack or not finished_root:
        raise DescriptionError(f"{name}: the root object is not closed with 'end'")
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
