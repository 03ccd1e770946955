#!/usr/bin/env python3
"""Makes the hostile files the probe's tests give it, none of which may keep
it reading longer than the file's size.

    hostile_files.py sections PLUGIN OUT   a copy of the ELF plug-in PLUGIN,
                                            still loadable, with 65,534 more
                                            relocation sections, each
                                            spanning the whole file
    hostile_files.py pe OUT                the headers of a 32-bit Windows
                                            DLL, for a file named .so
"""
import struct
import sys

SHT_RELA = 4
SHT_DYNSYM = 11
SECTION_HEADER = struct.Struct("<IIQQQQIIQQ")  # Elf64_Shdr


def many_sections(plugin, out):
    with open(plugin, "rb") as file:
        data = bytearray(file.read())
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [SECTION_HEADER.unpack_from(data, shoff + i * shentsize)
                for i in range(shnum)]
    dynsym = next(i for i, s in enumerate(sections) if s[1] == SHT_DYNSYM)
    count = 65534 - shnum
    new_shoff = len(data)
    total = new_shoff + (shnum + count) * SECTION_HEADER.size
    spanning = SECTION_HEADER.pack(0, SHT_RELA, 0, 0, 0, total, dynsym, 0, 8,
                                   24)
    data += b"".join(SECTION_HEADER.pack(*s) for s in sections)
    data += spanning * count
    struct.pack_into("<Q", data, 0x28, new_shoff)
    struct.pack_into("<H", data, 0x3C, shnum + count)
    with open(out, "wb") as file:
        file.write(data)


def pe_headers(out):
    data = bytearray(512)
    data[0:2] = b"MZ"
    struct.pack_into("<I", data, 0x3C, 0x80)
    data[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HH", data, 0x84, 0x014C, 0)  # i386, no sections
    with open(out, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "sections":
        many_sections(sys.argv[2], sys.argv[3])
    else:
        pe_headers(sys.argv[2])
