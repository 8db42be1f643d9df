#!/usr/bin/env bash
# CPU cost of the standalone program's real window on a virtual display: starts the program with its
# editor at the given width, waits for it to settle, then reads the CPU time of the whole process (all its
# threads, user and system) over a measuring span, with the window shown, unmapped or minimised.
#
#   bench/window_cpu.sh [--width 1200|1920] [--state shown|unmapped|minimised] [--seconds 20] [--repeat 3]
#                       [--program PATH]
#
# Prints one line per run and the median, in percent of one core. "minimised" runs a small window manager
# (twm) so that the window can be iconified as a desktop would do it. Needs Xvfb, xdotool and twm
# (scripts/setup installs them). The machine may be busy: CPU time, not wall time, is what is counted.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="${VELTRA_BUILD_DIR:-$here/../build}/VeltraNimbo_artefacts/Release/Standalone/VELTRA NIMBO"
width=1200
state=shown
seconds=20
repeat=3
settle=5

while [ $# -gt 0 ]; do
    case "$1" in
        --width) width="$2"; shift 2 ;;
        --state) state="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --repeat) repeat="$2"; shift 2 ;;
        --program) program="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup)" >&2; exit 2; }
done
[ "$state" != minimised ] || command -v twm >/dev/null || { echo "twm is not installed (scripts/setup)" >&2; exit 2; }
[ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }

# CPU time of every thread of the process, in nanoseconds (first field of each thread's schedstat).
process_cpu_ns() {
    local total=0 t v
    for t in /proc/"$1"/task/*/schedstat; do
        read -r v _ < "$t" 2>/dev/null || continue
        total=$((total + v))
    done
    echo "$total"
}

run_once() {
    local display home xvfb wm=0 pid wid start end
    display=":$((200 + RANDOM % 600))"
    home="$(mktemp -d /tmp/veltra-window-cpu-XXXXXX)"
    mkdir -p "$home/Documents/ORVENHAUS/QEL"
    printf '%s' "$width" > "$home/Documents/ORVENHAUS/QEL/window_VELTRA-NIMBO.txt"

    Xvfb "$display" -noreset -screen 0 2400x1500x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    if [ "$state" = minimised ]; then
        # The virtual display has only its built-in font; twm's default fonts are not there.
        printf '%s "fixed"\n' TitleFont ResizeFont MenuFont IconFont IconManagerFont > "$home/twmrc"
        DISPLAY="$display" HOME="$home" twm -f "$home/twmrc" >/dev/null 2>&1 &
        wm=$!
        sleep 1
    fi

    DISPLAY="$display" HOME="$home" "$program" >/dev/null 2>&1 &
    pid=$!

    wid=""
    for _ in $(seq 100); do
        wid="$(DISPLAY="$display" xdotool search --onlyvisible --name "VELTRA NIMBO" 2>/dev/null | head -1 || true)"
        [ -n "$wid" ] && break
        sleep 0.2
    done
    if [ -z "$wid" ]; then
        echo "no window" >&2
    else
        case "$state" in
            unmapped) DISPLAY="$display" xdotool windowunmap "$wid" ;;
            minimised) DISPLAY="$display" xdotool windowminimize "$wid" ;;
        esac
        sleep "$settle"
        start="$(process_cpu_ns "$pid")"
        sleep "$seconds"
        end="$(process_cpu_ns "$pid")"
        awk -v a="$start" -v b="$end" -v s="$seconds" 'BEGIN { printf "%.2f\n", (b - a) / 1e9 / s * 100 }'
    fi

    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$wm" = 0 ] || { kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; }
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$home"
}

results=()
for i in $(seq "$repeat"); do
    r="$(run_once)"
    echo "run $i: width $width, $state, ${seconds} s: $r % of one core"
    results+=("$r")
done
printf '%s\n' "${results[@]}" | sort -g | awk -v w="$width" -v s="$state" \
    '{ v[NR] = $1 } END { printf "median: width %s, %s: %.2f %% of one core\n", w, s, v[int((NR + 1) / 2)] }'
