#!/usr/bin/python3
"""Checks the resources of a Windows executable of the viewer's:

    check_resources.py EXE VERSION LICENSE ICON_256_PNG

its version information (numbers and strings, against VERSION and the
copyright line of LICENSE) and its icon 1: sizes 16 to 128 px as 32-bit
bitmaps and 256 px as the PNG file ICON_256_PNG, byte for byte.
"""
import os
import sys

import pefile

exe, version, license_file, png_256 = sys.argv[1:]
name = os.path.splitext(os.path.basename(exe))[0]
failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, not {want!r}")


pe = pefile.PE(exe)
numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
fixed = pe.VS_FIXEDFILEINFO[0]
for kind in ("File", "Product"):
    got = [getattr(fixed, kind + "VersionMS") >> 16,
           getattr(fixed, kind + "VersionMS") & 0xFFFF,
           getattr(fixed, kind + "VersionLS") >> 16,
           getattr(fixed, kind + "VersionLS") & 0xFFFF]
    expect(kind.upper() + "VERSION", got, numbers[:4])

with open(license_file, encoding="utf-8") as text:
    copyright_line = next(l.strip() for l in text if l.startswith("Copyright"))
strings = {}
for info in pe.FileInfo[0]:
    for table in getattr(info, "StringTable", []):
        expect("string table", table.LangID, b"040904B0")
        strings = {k.decode(): v.decode() for k, v in table.entries.items()}
expect("version strings", strings, {
    "CompanyName": "The julia-viewer developers",
    "FileDescription": "Julia Set Viewer",
    "FileVersion": version,
    "InternalName": name,
    "LegalCopyright": copyright_line,
    "OriginalFilename": name + ".exe",
    "ProductName": "Julia Set Viewer",
    "ProductVersion": version,
})


def resources(type_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for named in entry.directory.entries:
                data = named.directory.entries[0].data.struct
                yield named.id, pe.get_data(data.OffsetToData, data.Size)


icons = dict(resources(pefile.RESOURCE_TYPE["RT_ICON"]))
groups = dict(resources(pefile.RESOURCE_TYPE["RT_GROUP_ICON"]))
expect("icon groups", sorted(groups), [1])
group = groups.get(1, b"\0" * 6)
count = int.from_bytes(group[4:6], "little")
sizes = []
for i in range(count):
    entry = group[6 + 14 * i:6 + 14 * (i + 1)]
    size = entry[0] or 256
    bits = int.from_bytes(entry[6:8], "little")
    image = icons.get(int.from_bytes(entry[12:14], "little"), b"")
    sizes.append(size)
    expect(f"bits of the {size} px icon", bits, 32)
    if size == 256:
        with open(png_256, "rb") as png:
            expect("the 256 px icon is the PNG", image == png.read(), True)
    else:
        # A BITMAPINFOHEADER, its height that of the colours and the mask.
        expect(f"the {size} px icon's header", (
            int.from_bytes(image[0:4], "little"),
            int.from_bytes(image[4:8], "little"),
            int.from_bytes(image[8:12], "little"),
            int.from_bytes(image[14:16], "little")), (40, size, 2 * size, 32))
expect("icon sizes", sizes, [16, 32, 48, 64, 128, 256])

for failure in failures:
    print(f"{exe}: {failure}")
if failures:
    sys.exit(1)
print(f"{exe}: version {version}, {strings.get('LegalCopyright')}, "
      f"icon of {len(sizes)} sizes")
