#!/usr/bin/env python3
"""Reads the Windows executable as a file: it must need no DLL but Windows'
own, and carry its three resources: the icon group MAINICON, the manifest
and the window description TFORM1.

usage: executable_test.py PROGRAM.exe TFORM1.bin
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

EXE = FORM_STREAM = None

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST = 3, 10, 14, 24
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
                "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll", "comdlg32.dll", "ntdll.dll"}
ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"


class PortableExecutable:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        count = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i) for i in range(count)]
        self.sections = []
        for i in range(sections):
            name, vsize, rva, raw_size, raw = struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), rva, max(vsize, raw_size), raw, raw_size))

    def offset(self, rva):
        for _, start, size, raw, _ in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} is in no section")

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("ascii")

    def imported_dlls(self):
        rva, _ = self.directories[1]
        names = []
        at = self.offset(rva)
        while True:
            lookup, _, _, name, thunk = struct.unpack_from("<IIIII", self.data, at)
            if lookup == 0 and name == 0 and thunk == 0:
                return names
            names.append(self.c_string(name))
            at += 20

    def resources(self):
        """{(type, name): (language, bytes)}; names are ints or upper-case text."""
        base_rva, _ = self.directories[2]
        base = self.offset(base_rva)

        def entries(at):
            named, numbered = struct.unpack_from("<HH", self.data, base + at + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, base + at + 16 + 8 * i)
                if name & 0x80000000:
                    length = struct.unpack_from("<H", self.data, base + (name & 0x7FFFFFFF))[0]
                    start = base + (name & 0x7FFFFFFF) + 2
                    name = self.data[start:start + 2 * length].decode("utf-16-le")
                yield name, target

        found = {}
        for kind, kinds in entries(0):
            for name, names in entries(kinds & 0x7FFFFFFF):
                for language, leaf in entries(names & 0x7FFFFFFF):
                    rva, size, _, _ = struct.unpack_from("<IIII", self.data, base + leaf)
                    at = self.offset(rva)
                    found[(kind, name)] = (language, self.data[at:at + size])
        return found


def setUpModule():
    global PE, RESOURCES
    with open(EXE, "rb") as f:
        PE = PortableExecutable(f.read())
    RESOURCES = PE.resources()


def resource(kind, name):
    if (kind, name) not in RESOURCES:
        raise AssertionError(f"no resource {name!r} of type {kind}; there are {sorted(map(str, RESOURCES))}")
    return RESOURCES[(kind, name)][1]


class Executable(unittest.TestCase):
    def test_is_a_32_bit_x86_gui_program(self):
        self.assertEqual(PE.machine, 0x14C, "not i386")
        self.assertEqual(PE.magic, 0x10B, "not PE32")
        self.assertEqual(PE.subsystem, 2, "not the Windows GUI subsystem")

    def test_imports_only_windows_own_dlls(self):
        dlls = [d.lower() for d in PE.imported_dlls()]
        self.assertIn("user32.dll", dlls)
        self.assertIn("comctl32.dll", dlls)
        foreign = [d for d in dlls if d not in WINDOWS_DLLS]
        self.assertEqual(foreign, [], "run-time DLLs (libstdc++, libgcc, winpthread) must be linked in")


class Icon(unittest.TestCase):
    def test_group_has_the_six_sizes_in_32_bit_colour(self):
        group = resource(RT_GROUP_ICON, "MAINICON")
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind), (0, 1))
        sizes = []
        for i in range(count):
            width, height, colours, _, planes, bits, size, ident = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            side = width or 256
            with self.subTest(side=side):
                self.assertEqual(height or 256, side)
                self.assertEqual((colours, planes, bits), (0, 1, 32))
                image = resource(RT_ICON, ident)
                self.assertEqual(len(image), size)
                self.check_image(side, image)
            sizes.append(side)
        self.assertEqual(sorted(sizes, reverse=True), [256, 128, 64, 48, 32, 16])

    def check_image(self, side, image):
        if side == 256:
            self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n", "the 256 x 256 image must be stored as PNG")
            width, height, depth, colour_type = struct.unpack_from(">IIBB", image, 16)
            self.assertEqual((width, height, depth, colour_type), (256, 256, 8, 6), "PNG must be 8-bit RGBA")
            return
        header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", image, 0)
        self.assertEqual((header, width, height, planes, bits, compression), (40, side, 2 * side, 1, 32, 0))
        alpha = image[40 + 3:40 + 4 * side * side:4]
        # Real alpha: clear corners, an opaque body and soft edges between.
        self.assertIn(0, alpha)
        self.assertIn(255, alpha)
        self.assertTrue(any(0 < a < 255 for a in alpha), "no partly transparent pixels")


class Manifest(unittest.TestCase):
    def setUp(self):
        self.text = resource(RT_MANIFEST, 1)
        self.root = ET.fromstring(self.text)

    def test_is_utf8_xml(self):
        self.text.decode("utf-8")
        self.assertRegex(self.text[:100].decode("ascii"), r'^<\?xml [^>]*encoding="UTF-8"')
        self.assertEqual(self.root.tag, ASM1 + "assembly")

    def test_fields(self):
        identity = self.root.find(ASM1 + "assemblyIdentity")
        self.assertEqual({k: identity.get(k) for k in ("version", "processorArchitecture", "type")},
                         {"version": "1.0.0.0", "processorArchitecture": "*", "type": "win32"})
        self.assertTrue(identity.get("name"))

        dependency = self.root.find(f"{ASM1}dependency/{ASM1}dependentAssembly/{ASM1}assemblyIdentity")
        self.assertEqual(dict(dependency.attrib),
                         {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                          "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})

        level = self.root.find(f"{ASM3}trustInfo/{ASM3}security/{ASM3}requestedPrivileges/"
                               f"{ASM3}requestedExecutionLevel")
        self.assertIsNotNone(level, "no requestedExecutionLevel in the asm.v3 trust section")
        self.assertEqual(dict(level.attrib), {"level": "asInvoker", "uiAccess": "false"})


class WindowDescription(unittest.TestCase):
    def test_is_the_form_stream_of_the_build(self):
        stored = resource(RT_RCDATA, "TFORM1")
        with open(FORM_STREAM, "rb") as f:
            expected = f.read()
        self.assertEqual(stored[:4], b"TPF0")
        self.assertEqual(stored, expected)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    EXE, FORM_STREAM = sys.argv[1], sys.argv[2]
    with open(EXE, "rb") as f:
        exe = PortableExecutable(f.read())
    print(f"{EXE}: {len(exe.data)} bytes")
    for name, _, size, _, raw_size in exe.sections:
        print(f"  {name:8} {raw_size:7} bytes in the file")
    unittest.main(argv=sys.argv[:1], verbosity=2)
