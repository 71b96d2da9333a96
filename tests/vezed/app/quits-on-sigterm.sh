#!/usr/bin/env bash
# SIGTERM (a service manager stopping the panel) ends the program through its event loop:
# exit code 0 and the shutdown record, not death by signal.
set -euo pipefail
vezed="$(realpath "$1")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'import VeZED\n\nConfig {\n  logLevel: "Info"\n  logSink: "Console"\n}\n' > config.qml
QT_QPA_PLATFORM=offscreen "$vezed" >out.txt 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q 'vezed version:' out.txt 2>/dev/null && break
  sleep 0.1
done
sleep 0.5
kill -TERM "$pid"
code=0
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; echo "still running 10 s after SIGTERM"; cat out.txt; exit 1
fi
wait "$pid" || code=$?
cat out.txt
[ "$code" -eq 0 ] || { echo "expected exit code 0, got $code"; exit 1; }
grep -q 'termination signal 15 received' out.txt || { echo "no shutdown record"; exit 1; }
echo "quit in order on SIGTERM"
