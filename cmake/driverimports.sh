#!/usr/bin/env bash
# driverimports.sh OUT MAP MODULE LIBRARY-ARCHIVES...
# Writes OUT: the version script MAP of the shared library with, added to its exports,
# what the drivers' module (the archive MODULE) takes from the library (the archives it is
# linked from): what the module calls and reads, and the objects of inline code (static
# locals, template members) that the module defines as well, so that the module uses the
# library's one copy. OUT is rewritten only when it changes.
set -euo pipefail
out=$1 map=$2 module=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
symbols() { nm -j "$@" | grep -v -e ':$' -e '^$' | sort -u; }
symbols -u "$module" >"$tmp/undefined"
symbols --defined-only "$module" >"$tmp/defined"
nm --defined-only "$module" | awk 'NF == 3 && $2 ~ /^[uV]$/ && $3 ~ /^_Z/ { print $3 }' | sort -u >"$tmp/shared"
symbols -g --defined-only "$@" >"$tmp/library"
{ comm -23 "$tmp/undefined" "$tmp/defined"; cat "$tmp/shared"; } | sort -u | comm -12 - "$tmp/library" >"$tmp/imports"
awk -v imports="$tmp/imports" '/^ *local:/ { while ((getline s < imports) > 0) print "    " s ";" } { print }' \
  "$map" >"$tmp/map"
cmp -s "$tmp/map" "$out" || cp "$tmp/map" "$out"
