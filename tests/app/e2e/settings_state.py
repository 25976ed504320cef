#!/usr/bin/env python3
"""Reads and edits the standalone's settings file and checks recordings for the end-to-end test.

  settings_state.py check SETTINGS           prints the decoded state's parameters, fails on a bad file
  settings_state.py set SETTINGS ID VALUE    rewrites "filterState" with one parameter changed
  settings_state.py jack SETTINGS           makes "audioSetup" name the JACK device "system"
  settings_state.py device SETTINGS         prints "audioSetup"'s device type
  settings_state.py peak WAV                 prints the peak of a 16-bit WAV file, 0..1
"""
import struct
import sys
import wave
import xml.etree.ElementTree as ET

MAGIC = 0x21324356
# JUCE's MemoryBlock::toBase64Encoding: "<size>.<chars>", six bits per char, least significant first.
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    size, _, chars = text.partition(".")
    value = 0
    for i, c in enumerate(chars):
        value |= TABLE.index(c) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def juce_base64_encode(data):
    value = int.from_bytes(data, "little")
    count = (len(data) * 8 + 5) // 6
    return str(len(data)) + "." + "".join(TABLE[(value >> (6 * i)) & 63] for i in range(count))


def blob_to_xml(blob):
    if len(blob) <= 8:
        raise ValueError("state blob of %d bytes is too short" % len(blob))
    magic, length = struct.unpack_from("<II", blob)
    if magic != MAGIC:
        raise ValueError("state blob magic is 0x%08x" % magic)
    if length != len(blob) - 9 or blob[-1] != 0:
        raise ValueError("state blob length field %d does not match its size %d" % (length, len(blob)))
    return ET.fromstring(blob[8:8 + length].decode("utf-8"))


def xml_to_blob(root):
    text = b'<?xml version="1.0" encoding="UTF-8"?> ' + ET.tostring(root, encoding="utf-8")
    return struct.pack("<II", MAGIC, len(text)) + text + b"\0"


def settings_values(path):
    tree = ET.parse(path)
    return tree, {v.get("name"): v for v in tree.getroot().iter("VALUE")}


def state_root(values):
    if "filterState" not in values:
        raise ValueError("no filterState in the settings file")
    root = blob_to_xml(juce_base64_decode(values["filterState"].get("val")))
    if root.tag != "BORSTENHARFE":
        raise ValueError("state root is " + root.tag)
    return root


def check(path):
    _, values = settings_values(path)
    root = state_root(values)
    params = {p.get("id"): p.get("value") for p in root.iter("PARAM")}
    if len(params) != 11:
        raise ValueError("state holds %d parameters" % len(params))
    print("keys:", " ".join(sorted(values)))
    print("params:", " ".join("%s=%s" % kv for kv in sorted(params.items())))


def set_param(path, pid, value):
    tree, values = settings_values(path)
    root = state_root(values)
    matches = [p for p in root.iter("PARAM") if p.get("id") == pid]
    if not matches:
        raise ValueError("no PARAM " + pid)
    matches[0].set("value", value)
    values["filterState"].set("val", juce_base64_encode(xml_to_blob(root)))
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def set_jack_device(path):
    tree, values = settings_values(path)
    value = values.get("audioSetup")
    if value is None:
        value = ET.SubElement(tree.getroot(), "VALUE", name="audioSetup")
    value.attrib.pop("val", None)
    for child in list(value):
        value.remove(child)
    ET.SubElement(value, "DEVICESETUP", deviceType="JACK", audioOutputDeviceName="system",
                  audioInputDeviceName="", audioDeviceRate="48000")
    tree.write(path, encoding="UTF-8", xml_declaration=True)


def device(path):
    _, values = settings_values(path)
    setup = values["audioSetup"].find("DEVICESETUP") if "audioSetup" in values else None
    if setup is None:
        raise ValueError("audioSetup holds no DEVICESETUP")
    print(setup.get("deviceType"))


def peak(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("expected 16-bit samples")
        frames = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    print("%.6f" % (max((abs(s) for s in samples), default=0) / 32768.0))


def main(argv):
    try:
        if argv[1:2] == ["check"] and len(argv) == 3:
            check(argv[2])
        elif argv[1:2] == ["set"] and len(argv) == 5:
            set_param(argv[2], argv[3], argv[4])
        elif argv[1:2] == ["jack"] and len(argv) == 3:
            set_jack_device(argv[2])
        elif argv[1:2] == ["device"] and len(argv) == 3:
            device(argv[2])
        elif argv[1:2] == ["peak"] and len(argv) == 3:
            peak(argv[2])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (ValueError, OSError, ET.ParseError, wave.Error) as error:
        print("settings_state: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
