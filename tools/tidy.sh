#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the tree's own sources, as a built
# build folder compiles them; exits non-zero on any finding.
#   tools/tidy.sh [build-dir] [file-regex...]    (default build dir: build)
# Each source is checked once, with the first of its compile commands; generated sources in
# the build folder are left out. TIDY_JOBS sets the parallel jobs (4). It takes over ten
# minutes with 4 jobs, too long for CI's budget: run it by hand before merging C++ changes.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
[ $# -gt 0 ] && shift
[ -f "$dir/compile_commands.json" ] || { echo "no $dir/compile_commands.json: configure $dir first" >&2; exit 2; }
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$dir/compile_commands.json" "$PWD" "$db/compile_commands.json" <<'PY'
import json, os, sys
entries, root, out = json.load(open(sys.argv[1])), os.path.realpath(sys.argv[2]) + "/", sys.argv[3]
build = os.path.realpath(os.path.dirname(sys.argv[1])) + "/"
# Code clang 14 cannot compile though GCC does (target clones, parenthesised aggregates).
skip = {"engine/dsp/rspl/MipMapFlt.cpp", "tests/plugin/EditorViewSizeTest.cpp"}
seen, kept = set(), []
for e in entries:
    f = os.path.realpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(root) and not f.startswith(build) and f not in seen and f[len(root):] not in skip:
        seen.add(f)
        kept.append(e)
json.dump(kept, open(out, "w"))
PY
log=$(mktemp)
trap 'rm -rf "$db" "$log"' EXIT
run-clang-tidy -p "$db" -j "${TIDY_JOBS:-4}" -quiet "$@" >"$log" 2>&1 || true
# run-clang-tidy always asks for colour; a finding is reported once however many files include it.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error): .* \[[a-zA-Z0-9.,-]+\]$' | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "$(echo "$findings" | wc -l) finding(s)" >&2
    exit 1
fi
echo "clang-tidy: no findings"
