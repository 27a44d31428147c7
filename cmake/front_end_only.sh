#!/bin/sh
# The compiler of a one-batch check (cmake/one_batch.cmake): runs the compile
# command it is given front end only, which sees every name and macro of the
# unit and writes no code, then leaves the empty object the build waits for.
set -eu
object=
after_o=false
for arg in "$@"; do
  if $after_o; then
    object="$arg"
  fi
  after_o=false
  if [ "$arg" = -o ]; then
    after_o=true
  fi
done
"$@" -fsyntax-only
: >"$object"
