#!/usr/bin/env bash
# Starts vezude-sim on a free loopback port, checks that it announces itself, and that
# SIGTERM ends it with exit code 0. The signal handlers are in place before the listening
# line is printed, so the line is the moment the signal may be sent.
set -euo pipefail
sim="$1"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$sim" --port 0 --no-demo >"$out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q '^listening on 127.0.0.1:[0-9]*$' "$out" && break
  sleep 0.1
done
grep -q '^listening on 127.0.0.1:[0-9]*$' "$out" || { echo "no listening line"; cat "$out"; kill "$pid"; exit 1; }
kill -TERM "$pid"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running 60 s after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"
grep -q '^stopped after 0 exchanges$' "$out" || { cat "$out"; exit 1; }
echo "vezude-sim stopped cleanly"
