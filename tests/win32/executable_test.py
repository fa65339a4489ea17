#!/usr/bin/env python3
"""Reads the Windows executable as a file: it must need no DLL but Windows'
own, and carry its resources: the icon group MAINICON, the manifest, the
window description TFORM1 and the version that its Properties show.

usage: executable_test.py PROGRAM.exe TFORM1.bin VERSION
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

from pe import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_RCDATA, RT_VERSION, PortableExecutable

EXE = FORM_STREAM = VERSION = None

WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll", "advapi32.dll",
                "shell32.dll", "ole32.dll", "oleaut32.dll", "uxtheme.dll", "comdlg32.dll", "ntdll.dll"}
ASM1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM3 = "{urn:schemas-microsoft-com:asm.v3}"
SMI2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SMI2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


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
                         {"version": VERSION + ".0", "processorArchitecture": "*", "type": "win32"})
        self.assertTrue(identity.get("name"))

        dependency = self.root.find(f"{ASM1}dependency/{ASM1}dependentAssembly/{ASM1}assemblyIdentity")
        self.assertEqual(dict(dependency.attrib),
                         {"type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
                          "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"})

        level = self.root.find(f"{ASM3}trustInfo/{ASM3}security/{ASM3}requestedPrivileges/"
                               f"{ASM3}requestedExecutionLevel")
        self.assertIsNotNone(level, "no requestedExecutionLevel in the asm.v3 trust section")
        self.assertEqual(dict(level.attrib), {"level": "asInvoker", "uiAccess": "false"})

    def test_per_monitor_dpi_awareness_with_the_older_systems_fallback(self):
        # Windows 10 1703 and later read dpiAwareness and take the first
        # value they know; Windows 8.1 and the first Windows 10 releases read
        # only dpiAware, where "true/pm" is per monitor (and older systems
        # take "true" from it: system aware).
        settings = self.root.find(f"{ASM3}application/{ASM3}windowsSettings")
        self.assertIsNotNone(settings, "no windowsSettings in an asm.v3 application section")
        awareness = settings.find(SMI2016 + "dpiAwareness")
        self.assertIsNotNone(awareness, "no dpiAwareness")
        self.assertEqual([v.strip().lower() for v in awareness.text.split(",")], ["permonitorv2", "permonitor"])
        aware = settings.find(SMI2005 + "dpiAware")
        self.assertIsNotNone(aware, "no dpiAware")
        self.assertEqual(aware.text.strip().lower(), "true/pm")


class WindowDescription(unittest.TestCase):
    def test_is_the_form_stream_of_the_build(self):
        stored = resource(RT_RCDATA, "TFORM1")
        with open(FORM_STREAM, "rb") as f:
            expected = f.read()
        self.assertEqual(stored[:4], b"TPF0")
        self.assertEqual(stored, expected)


class Version(unittest.TestCase):
    def test_properties_show_the_projects_version_in_russian(self):
        info = PE.version()
        numbers = tuple(int(n) for n in VERSION.split(".")) + (0,)
        self.assertEqual((info["file"], info["product"]), (numbers, numbers))
        self.assertEqual(info["translations"], [(0x0419, 1200)], "Russian, Unicode")
        self.assertEqual(list(info["strings"]), ["041904B0"])
        strings = info["strings"]["041904B0"]
        self.assertEqual({k: strings.get(k) for k in ("FileVersion", "ProductVersion", "OriginalFilename",
                                                       "InternalName", "ProductName", "LegalCopyright")},
                         {"FileVersion": VERSION, "ProductVersion": VERSION, "OriginalFilename": "fibreid.exe",
                          "InternalName": "fibreid", "ProductName": "fibreid",
                          "LegalCopyright": "Copyright (c) 2026 The fibreid developers"})
        self.assertRegex(strings.get("FileDescription", ""), "^[А-Яа-я ]+$", "a Russian description")
        self.assertEqual(RESOURCES[(RT_VERSION, 1)][0], 0x0419, "resource language")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.stderr.write(__doc__)
        sys.exit(2)
    EXE, FORM_STREAM, VERSION = sys.argv[1:4]
    with open(EXE, "rb") as f:
        exe = PortableExecutable(f.read())
    print(f"{EXE}: {len(exe.data)} bytes")
    for name, _, size, _, raw_size in exe.sections:
        print(f"  {name:8} {raw_size:7} bytes in the file")
    unittest.main(argv=sys.argv[:1], verbosity=2)
