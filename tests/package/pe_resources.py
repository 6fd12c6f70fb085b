#!/usr/bin/python3
"""Reads the resources that wrestool extracts from a Windows .exe, for the zip's check.

  pe_resources.py version FILE    the version resource: its fixed part and its strings
  pe_resources.py manifest FILE   the settings of an application manifest that matter here

Each prints one "name=value" line per item, sorted, so a check compares plain text.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

FIXED_SIGNATURE = 0xFEEF04BD


def align4(offset):
    return (offset + 3) & ~3


def version_node(data, offset):
    """One node of a version resource: (key, value bytes or text, children, end offset)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    if kind == 1:  # text: the length counts UTF-16 units, the terminating zero among them
        raw = data[value_start:value_start + 2 * value_length]
        value = raw.decode("utf-16-le").rstrip("\0")
        value_end = value_start + 2 * value_length
    else:
        value = data[value_start:value_start + value_length]
        value_end = value_start + value_length
    children = []
    child = align4(value_end)
    while child < end:
        node = version_node(data, child)
        children.append(node)
        child = align4(node[3])
    return key, value, children, end


def quad(most, least):
    return "%d.%d.%d.%d" % (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def version_items(data):
    key, fixed, children, _ = version_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError("not a version resource (key %r, %d bytes of fixed part)"
                         % (key, len(fixed)))
    fields = struct.unpack_from("<13I", fixed)
    if fields[0] != FIXED_SIGNATURE:
        raise ValueError("the fixed part has signature 0x%08X" % fields[0])
    items = {"fixed.FileVersion": quad(fields[2], fields[3]),
             "fixed.ProductVersion": quad(fields[4], fields[5]),
             "fixed.FileOS": "0x%X" % fields[8],
             "fixed.FileType": "0x%X" % fields[9]}
    for section, _, tables, _ in children:
        if section != "StringFileInfo":
            continue
        for language, _, strings, _ in tables:
            for name, text, _, _ in strings:
                items["%s.%s" % (language, name)] = text
    return items


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def manifest_items(data):
    root = ElementTree.fromstring(data)
    items = {}
    for element in root.iter():
        name = local_name(element.tag)
        if name in ("dpiAware", "dpiAwareness", "longPathAware"):
            items[name] = (element.text or "").strip()
        elif name == "assemblyIdentity":
            items["assemblyIdentity.version"] = element.get("version", "")
        elif name == "requestedExecutionLevel":
            items["requestedExecutionLevel"] = element.get("level", "")
    return items


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("version", "manifest"):
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    try:
        items = version_items(data) if sys.argv[1] == "version" else manifest_items(data)
    except (ValueError, struct.error, ElementTree.ParseError) as e:
        print("unreadable %s resource: %s" % (sys.argv[1], e))
        return 1
    for name in sorted(items):
        print("%s=%s" % (name, items[name]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
