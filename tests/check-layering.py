#!/usr/bin/env python3
"""The include graph between the source tree's top folders, and between the engine's own
folders: no arrow up, no cycle.

Each `#include "X.h"` (by base name, or inside the engine by its path from engine/) is taken
to the folder that holds X.h (the including file's own folder first when both hold one). A
member of a class defined in a source file of another folder counts as an arrow from the
class's folder to that one, as the class cannot link without it. Prints every include or
definition that runs against the layers as file:line -> folder, and every cycle.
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

# The engine counts by folder too: the facade (engine/ itself) on top, its parts beneath it,
# each allowed only the parts listed here. Outside the engine only the facade's folder is
# seen; the benchmarks measure parts alone, and the program's devices share the queues.
ENGINE_PARTS = {
    "engine/rt": set(),
    "engine/dsp": {"engine/rt"},
    "engine/midi": {"engine/rt", "engine/dsp"},
    "engine/sequencer": {"engine/rt", "engine/dsp", "engine/midi"},
}
ENGINE_PARTS_SEEN_BY = {"bench": set(ENGINE_PARTS), "standalone": {"engine/rt"}}
# The editor shows what the engine reports; of the engine it sees two records, no more.
EDITOR_ENGINE_HEADERS = {"EngineTypes.h", "PatternMessage.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A class defined in a header, and a member of it defined at the start of a source line.
CLASS = re.compile(r'^(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?:[:{]|$)')
MEMBER = re.compile(r'^(?:[\w:<>,*&]+\s+)*[*&]?(\w+)::~?\w+\s*\(')
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c", ".mm")


def unit_of(rel):
    """Top folder of a path; for the platform, the stand-in's folder; for the engine, the
    part's folder (engine/ itself for the facade)."""
    parts = rel.split("/")
    if parts[0] in ("platform", "engine") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def layer_of(unit):
    return unit.split("/")[0]


def allowed(src, dst, header=None):
    if src == dst or layer_of(src) == layer_of(dst) == "platform":
        return True
    if layer_of(src) == layer_of(dst) == "engine":
        return src == "engine" or dst in ENGINE_PARTS[src]
    if dst in ENGINE_PARTS and dst not in ENGINE_PARTS_SEEN_BY.get(layer_of(src), set()):
        return False
    if layer_of(src) == "editor" and dst == "engine" and header not in EDITOR_ENGINE_HEADERS:
        return False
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
    edges = defaultdict(set)  # between top folders
    engine_edges = defaultdict(set)  # between the engine's folders

    def arrow(src, dst):
        if layer_of(dst) != layer_of(src):
            edges[layer_of(src)].add(layer_of(dst))
        elif layer_of(src) == "engine" and src != dst:
            engine_edges[src].add(dst)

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
                    arrow(owner, src)
                    continue
                m = INCLUDE.match(line)
                if not m:
                    continue
                base = m.group(1).split("/")[-1]
                holders = headers.get(base)
                if not holders:
                    continue  # a system or package header
                dst = src if src in holders else sorted(holders)[0]
                if not any(allowed(src, h, base) for h in holders):
                    offending.append(f"{rel}:{number} -> {dst} ({m.group(1)})")
                else:
                    dst = next(h for h in sorted(holders) if allowed(src, h, base)) if src not in holders else src
                arrow(src, dst)
    for line in offending:
        print(line)
    cycles = find_cycles(edges) + find_cycles(engine_edges)
    for comp in cycles:
        print("cycle between: " + ", ".join(comp))
    if offending or cycles:
        print(f"{len(offending)} include(s) or definition(s) against the layers, {len(cycles)} cycle(s)")
        return 1
    print("the folders are layered")
    return 0


if __name__ == "__main__":
    sys.exit(main())
