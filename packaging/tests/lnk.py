#!/usr/bin/env python3
"""Prints the target, the working folder and the icon of a Windows shortcut (.lnk), one per line,
read as the Shell Link format ([MS-SHLLINK]) lays them out.

    lnk.py FILE
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, \
    HAS_ICON, IS_UNICODE = (1 << i for i in range(8))


def main():
    data = open(sys.argv[1], 'rb').read()
    header_size, = struct.unpack_from('<I', data, 0)
    if header_size != 0x4C:
        sys.exit('not a shell link')
    flags, = struct.unpack_from('<I', data, 0x14)
    at = header_size
    if flags & HAS_ID_LIST:
        size, = struct.unpack_from('<H', data, at)
        at += 2 + size
    target = ''
    if flags & HAS_LINK_INFO:
        size, _, info_flags, _, local_base = struct.unpack_from('<IIIII', data, at)
        if info_flags & 1:
            end = data.index(b'\0', at + local_base)
            target = data[at + local_base:end].decode('mbcs' if sys.platform == 'win32' else 'latin-1')
        if size >= 0x24:  # the Unicode local path, when the header is the long one
            header, = struct.unpack_from('<I', data, at + 4)
            if header >= 0x24:
                off, = struct.unpack_from('<I', data, at + 0x1C)
                end = at + off
                while data[end:end + 2] != b'\0\0':
                    end += 2
                target = data[at + off:end].decode('utf-16-le')
        at += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON):
        if flags & flag:
            count, = struct.unpack_from('<H', data, at)
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[flag] = raw.decode('utf-16-le' if width == 2 else 'latin-1')
            at += 2 + count * width
    print(target or strings.get(HAS_RELATIVE_PATH, ''))
    print(strings.get(HAS_WORKING_DIR, ''))
    print(strings.get(HAS_ICON, ''))


if __name__ == '__main__':
    main()
