"""Decodes the controller map the object sent its NKS host and compares it with the table
of knob pages. Usage: check-controller-map.py MAP_FILE"""
import sys

import msgpack

PAGES = [
    ("Synthesis", [(3, "CutOff"), (4, "Resonance"), (5, "Env Mod"), (6, "Decay"), (1, "Waveform"),
                   (2, "Tuning"), (0, "Volume"), None]),
    ("Seq Params", [(7, "Accent"), (8, "Gate"), (9, "Groove"), None, None, None, None, None]),
    ("Distortions", [(22, "Disto"), (24, "Disto Amt"), (25, "Dist Prm"), (23, "Dist Sel"),
                     None, None, None, None]),
    ("Delay", [(15, "Delay"), (19, "Dly Vol"), (18, "Dly Time"), (20, "Dly Fd"), (21, "Dly Filt"),
               (17, "Dly Ster"), (16, "Dly Sync"), None]),
]


def expected_slot(slot, section):
    entries = [("autoname", True)]
    if slot:
        entries += [("id", slot[0]), ("name", slot[1])]
    if section:
        entries.append(("section", section))
    entries.append(("vflag", False))
    return entries


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    failures = []
    if len(data) != 1010:
        failures.append("the map is %d bytes, not 1010" % len(data))
    # Pairs keep the entries in their order, which the host's reader may rely on.
    decoded = msgpack.unpackb(data, object_pairs_hook=list, strict_map_key=False)
    if [k for k, _ in decoded] != ["ni8"]:
        failures.append("top-level keys: %r" % [k for k, _ in decoded])
    pages = decoded[0][1]
    if len(pages) != len(PAGES):
        failures.append("%d pages" % len(pages))
    for number, (page, (section, slots)) in enumerate(zip(pages, PAGES), 1):
        if len(page) != 8:
            failures.append("page %d has %d slots" % (number, len(page)))
        for i, (got, slot) in enumerate(zip(page, slots)):
            want = expected_slot(slot, section if i == 0 else None)
            if got != want:
                failures.append("page %d slot %d: %r, expected %r" % (number, i + 1, got, want))
    # Shortest forms throughout: encoding the decoded structure again gives the same bytes.
    if msgpack.packb({"ni8": [[dict(s) for s in p] for p in pages]}) != data:
        failures.append("the bytes are not the shortest encoding")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
