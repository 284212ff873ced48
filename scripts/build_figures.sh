#!/usr/bin/env bash
# Prints the figures of a cold build, so that changes to the build can be
# compared: CPU seconds (user + system) and wall time of the program target
# and of the whole tree, built with the compiler cache off in a fresh folder;
# the ten most expensive compiles and links from ninja's log; the program's
# size; and the rebuild of the calculation's tests after touching one of its
# sources. Give the configuration as argument (RelWithDebInfo when none);
# $BRELMOX_JOBS sets ninja's jobs (all cores when unset). The folder
# build-figures.*/ is removed at the end. CPU seconds compare across machines
# and loads; wall times only at the same load, so the load average is printed
# beside each of them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TYPE="${1:-RelWithDebInfo}"
JOBS="${BRELMOX_JOBS:-$(nproc)}"
TOUCHED="src/calc/datamodule/dmr.cpp"
DIR="$(mktemp -d "$ROOT/build-figures.XXXXXX")"
trap 'rm -rf "$DIR"' EXIT
export CCACHE_DISABLE=1

load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# Builds the targets given and prints one line of figures labelled $1.
timed_build() {
  local label="$1"; shift
  local before; before="$(load_average)"
  if ! /usr/bin/time -f '%e %U %S %M' -o "$DIR/time" ninja -C "$DIR" -j "$JOBS" "$@" >"$DIR/ninja.out" 2>&1; then
    tail -n 30 "$DIR/ninja.out" >&2
    exit 1
  fi
  read -r wall user sys rss <"$DIR/time"
  awk -v l="$label" -v w="$wall" -v u="$user" -v s="$sys" -v r="$rss" -v b="$before" -v a="$(load_average)" \
    'BEGIN { printf "%-26s %6.0f CPU-s (user %.0f + sys %.0f), wall %d:%02d, peak RSS %d MB; load %s -> %s\n",
             l, u + s, u, s, int(w / 60), w % 60, r / 1024, b, a }'
  echo "$wall $user $sys" >>"$DIR/sums"
}

echo "Cold $TYPE build, ccache off, $JOBS jobs on $(nproc) cores, $(git -C "$ROOT" rev-parse --short HEAD)"
cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE="$TYPE" >/dev/null
timed_build "program (brelmox)" brelmox
timed_build "rest of the tree" all
awk '{ w += $1; c += $2 + $3 } END {
       printf "%-26s %6.0f CPU-s, wall %d:%02d; at full use of 2 cores %.0f min, of 8 cores %.1f min\n",
              "whole tree", c, int(w / 60), w % 60, c / 120, c / 480 }' "$DIR/sums"
awk -v b="$(stat -c %s "$DIR/src/app/brelmox")" -v f="$(du -sh "$DIR" | cut -f1)" \
  'BEGIN { printf "program size %.1f MB; build folder %s\n", b / 1048576, f }'

# .ninja_log: start and end in ms, then the output; a link's output is an
# executable, which has no extension (moc's stamps, named timestamp, neither).
echo "Ten most expensive compiles (s):"
awk -F'\t' 'NR > 1 && $4 ~ /\.(o|gch)$/ { printf "%8.1f %s\n", ($2 - $1) / 1000, $4 }' "$DIR/.ninja_log" \
  | sort -rn | sed -n '1,10p'
echo "Ten most expensive links (s):"
awk -F'\t' 'NR > 1 && $4 !~ /^\// { n = split($4, p, "/"); if (p[n] !~ /\./ && p[n] != "timestamp")
                                        printf "%8.1f %s\n", ($2 - $1) / 1000, $4 }' \
  "$DIR/.ninja_log" | sort -rn | sed -n '1,10p'

touch "$ROOT/$TOUCHED"
timed_build "touch one calc source" test_calc
echo "  ($TOUCHED; the steps that rebuilt test_calc:)"
sed -n 's/^\[[0-9]*\/[0-9]*\] /    /p' "$DIR/ninja.out"
