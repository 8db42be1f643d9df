#!/bin/sh
# Runs the standalone-window check on a virtual display of its own, big enough for the 1200 x 700 editor
# with the window's frame. Exit 77 (skipped) when the virtual display or the programs are not there.
#   run-standalone-window.sh CHECKER PROGRAM PICTURE [SETTINGS-FILE]
checker="$1"
program="$2"
picture="$3"
shift 3   # what is left (where the program keeps its settings) goes to the checker

for tool in Xvfb xauth mcookie; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
for file in "$checker" "$program"; do
    if [ ! -x "$file" ]; then
        echo "skipped: $file is not built"
        exit 77
    fi
done

exec "$(dirname "$0")/../../scripts/on-virtual-display" 1600x1000 "$checker" "$program" "$picture" "$@"
