#!/usr/bin/env bash
# Formats the C++ sources of the tree with the repository's .clang-format.
#   tools/format.sh           rewrite every source in place
#   tools/format.sh --check   list the sources that are not formatted; exit 1 if there are any
# The sources are the *.cpp and *.h files git knows of (tracked, or new and not ignored), so
# build folders never count; outside a git checkout, every such file outside build*/.
# The layout depends on the formatter's version: CI uses Debian's (14).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-fix}
clang_format=${CLANG_FORMAT:-clang-format}
case "$mode" in
fix | --check) ;;
*)
    echo "usage: $0 [--check]" >&2
    exit 2
    ;;
esac
command -v "$clang_format" >/dev/null || { echo "$clang_format not found (apt-get install clang-format)" >&2; exit 2; }

sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
            while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
    else
        find . -path './build*' -prune -o -path './.git' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
    fi
}

if [ "$mode" = fix ]; then
    sources | xargs -0 -r -n 16 -P "$(nproc)" "$clang_format" -i
    exit 0
fi

# One line per file that the formatter would change.
unformatted=$(sources | CF="$clang_format" xargs -0 -r -n 16 -P "$(nproc)" sh -c \
    'for f; do "$CF" "$f" | cmp -s - "$f" || echo "$f"; done' _ | sort)
if [ -n "$unformatted" ]; then
    echo "Not formatted ($("$clang_format" --version | head -1)); run tools/format.sh:" >&2
    echo "$unformatted" >&2
    exit 1
fi
