#!/usr/bin/env bash
# SIGTERM (a service manager stopping the panel) ends the program through its event loop:
# exit code 0 and the shutdown record, not death by signal.
set -euo pipefail
vezed="$(realpath "$1")"
dir="$(mktemp -d)"
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"
printf 'import VeZED\n\nConfig {\n  logLevel: "Info"\n  logSink: "Console"\n}\n' > config.qml
QT_QPA_PLATFORM=offscreen "$vezed" >out.txt 2>&1 &
pid=$!

# The handler is installed once the pages have loaded; a signal before that would end the
# program by default. The kernel lists the caught signals in SigCgt; SIGTERM is bit 15.
handlerInstalled() {
  local mask
  mask="$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" || return 1
  [ -n "$mask" ] && (( (16#$mask & 0x4000) != 0 ))
}
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  handlerInstalled && break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  code=0; wait "$pid" || code=$?; pid=
  cat out.txt; echo "ended (exit code $code) before it handled SIGTERM"; exit 1
fi
handlerInstalled || { cat out.txt; echo "no SIGTERM handler 60 s after the start"; exit 1; }
grep -q 'vezed version:' out.txt || { cat out.txt; echo "no version line"; exit 1; }

kill -TERM "$pid"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  cat out.txt; echo "still running 60 s after SIGTERM"; exit 1
fi
code=0
wait "$pid" || code=$?
pid=
cat out.txt
[ "$code" -eq 0 ] || { echo "expected exit code 0, got $code"; exit 1; }
grep -q 'termination signal 15 received' out.txt || { echo "no shutdown record"; exit 1; }
echo "quit in order on SIGTERM"
