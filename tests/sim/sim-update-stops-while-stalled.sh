#!/usr/bin/env bash
# Starts vezude-sim with an update server that stalls every body, holds one request in the
# stall, and checks that SIGTERM still ends the program with exit code 0 (the stall itself lasts
# until the program stops).
set -euo pipefail
sim="$1"
out="$(mktemp)"
root="$(mktemp -d)"
trap 'rm -rf "$out" "$root"' EXIT
head -c 100000 /dev/zero >"$root/package.zip"
"$sim" --port 0 --no-demo --discovery-port 0 --update-root "$root" --update-port 0 --update-stall-after 10 >"$out" 2>&1 &
pid=$!
for _ in $(seq 600); do
  grep -q '^update server listening on 127.0.0.1:[0-9]*$' "$out" && break
  sleep 0.1
done
line="$(grep '^update server listening on 127.0.0.1:[0-9]*$' "$out")" || { echo "no update server line"; cat "$out"; kill "$pid"; exit 1; }
port="${line##*:}"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /package.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&3
read -r -t 60 status <&3
[[ "$status" == "HTTP/1.1 200 OK"* ]] || { echo "unexpected answer: $status"; kill "$pid"; exit 1; }
kill -TERM "$pid"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running 60 s after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"
exec 3<&-
echo "vezude-sim stopped cleanly with a stalled download"
