#!/usr/bin/env bash
# A settings file naming a log level the program does not know ends start-up with exit
# code 1 and the reason in the output.
set -euo pipefail
vezed="$(realpath "$1")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir"
printf 'import VeZED\n\nConfig {\n  logLevel: "warning"\n}\n' > config.qml
set +e
output="$(QT_QPA_PLATFORM=offscreen timeout 20 "$vezed" 2>&1)"
code=$?
set -e
echo "$output"
[ "$code" -eq 1 ] || { echo "expected exit code 1, got $code"; exit 1; }
grep -q 'error: .*Unknown string: warning' <<<"$output" || { echo "no error text"; exit 1; }
echo "exit code 1 with the reason"
