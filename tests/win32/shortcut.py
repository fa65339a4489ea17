"""Reads a shell link (.lnk) as a file, in the layout the Windows shell
writes: the program it starts, in which folder, and the icon it shows."""
import struct

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
# The optional strings, in the order they follow each other.
STRINGS = [(0x4, "name"), (0x8, "relative_path"), (0x10, "working_dir"), (0x20, "arguments"), (0x40, "icon")]


def read(data):
    """{"target", "working_dir", "arguments", "icon": (path, index)}; the
    icon's path is None when the link shows its target's own icon."""
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    icon_index = struct.unpack_from("<i", data, 56)[0]
    at = 76
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    link = {"target": None, "working_dir": None, "arguments": "", "icon": None}
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 1:
            # In the system's ANSI code page; the paths here are ASCII.
            link["target"] = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
        at += size
    for bit, name in STRINGS:
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            link[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += 2 + count * width
    link["icon"] = (link["icon"] or None, icon_index)
    return link
