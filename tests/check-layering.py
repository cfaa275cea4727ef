#!/usr/bin/env python3
"""The include graph between the source tree's top folders: no arrow up, no cycle.

Headers are included by base name, so each `#include "X.h"` is taken to the folder that
holds X.h (the including file's own folder first when both hold one). A member of a class
defined in a source file of another folder counts as an arrow from the class's folder to
that one, as the class cannot link without it. Prints every include or definition that runs
against the layers as file:line -> folder, and every cycle between folders.
    check-layering.py [source-root]
"""
import os
import re
import sys
from collections import defaultdict

TOP = ["engine", "text", "patternfiles", "model", "platform", "controls", "editor",
       "plugin", "standalone", "tools", "bench"]
BELOW_FRONTS = {"engine", "text", "patternfiles", "model", "platform", "controls", "editor"}

# What each folder may include besides itself. The platform counts by stand-in
# (platform/win, platform/vstgui, ...): the engine uses none of it, the controls only the
# GUI layer.
ALLOWED = {
    "engine": set(),
    "text": set(),
    "patternfiles": {"engine", "text", "platform"},
    "model": {"engine", "patternfiles", "text", "platform"},
    "platform": set(),
    "controls": {"text", "platform/vstgui"},
    "editor": {"controls", "model", "patternfiles", "text", "engine", "platform"},
    "plugin": BELOW_FRONTS,
    "standalone": BELOW_FRONTS,
    "tools": BELOW_FRONTS,
    "bench": BELOW_FRONTS | {"tools"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A class defined in a header, and a member of it defined at the start of a source line.
CLASS = re.compile(r'^(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?:[:{]|$)')
MEMBER = re.compile(r'^(?:[\w:<>,*&]+\s+)*[*&]?(\w+)::~?\w+\s*\(')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c", ".mm")


def unit_of(rel):
    """Top folder of a path; for the platform, the stand-in's folder."""
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def layer_of(unit):
    return unit.split("/")[0]


def allowed(src, dst):
    if src == dst or layer_of(src) == layer_of(dst) == "platform":
        return True
    rules = ALLOWED[layer_of(src)]
    return dst in rules or layer_of(dst) in rules


def scan(root):
    headers = defaultdict(set)  # base name -> units holding it
    classes = defaultdict(set)  # class name -> units whose headers define it
    files = []
    for top in TOP:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith(SOURCES):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                files.append(rel)
                if not name.endswith(".cpp") and not name.endswith((".cc", ".c", ".mm")):
                    headers[name].add(unit_of(rel))
                    with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                        for line in f:
                            m = CLASS.match(line)
                            if m:
                                classes[m.group(1)].add(unit_of(rel))
    return headers, classes, sorted(files)


def find_cycles(edges):
    """Strongly connected components with more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    headers, classes, files = scan(root)
    offending = []
    edges = defaultdict(set)
    for rel in files:
        src = unit_of(rel)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                d = MEMBER.match(line)
                if d and d.group(1) in classes and src not in classes[d.group(1)]:
                    # A member defined elsewhere: the class's folder needs that one to link.
                    owner = sorted(classes[d.group(1)])[0]
                    if not allowed(owner, src):
                        offending.append(f"{rel}:{number} -> {src} (defines a member of {d.group(1)}, {owner})")
                    if layer_of(owner) != layer_of(src):
                        edges[layer_of(owner)].add(layer_of(src))
                    continue
                m = INCLUDE.match(line)
                if not m:
                    continue
                base = m.group(1).split("/")[-1]
                holders = headers.get(base)
                if not holders:
                    continue  # a system or package header
                dst = src if src in holders else sorted(holders)[0]
                if not any(allowed(src, h) for h in holders):
                    offending.append(f"{rel}:{number} -> {dst} ({m.group(1)})")
                else:
                    dst = next(h for h in sorted(holders) if allowed(src, h)) if src not in holders else src
                if layer_of(dst) != layer_of(src):
                    edges[layer_of(src)].add(layer_of(dst))
    for line in offending:
        print(line)
    cycles = find_cycles(edges)
    for comp in cycles:
        print("cycle between: " + ", ".join(comp))
    if offending or cycles:
        print(f"{len(offending)} include(s) or definition(s) against the layers, {len(cycles)} cycle(s)")
        return 1
    print("the folders are layered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
