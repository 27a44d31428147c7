#!/bin/sh
# docs/requests.md is what requestref makes of today's registry, pages and
# input: the reference is written anew (the target requests_md) whenever
# one of them changes.
set -eu
requestref="$1" input="$2" committed="$3"
made="$(mktemp)"
trap 'rm -f "$made"' EXIT
"$requestref" "$input" "$made"
if ! diff -u "$committed" "$made"; then
  echo "docs/requests.md is out of date: build the target requests_md" >&2
  exit 1
fi
