#!/usr/bin/env bash
# scripts/install-deps run by an ordinary user on a machine without sudo,
# with a package missing: it says to run it as root and fails, instead of
# failing on "sudo: command not found". The user, the package query and the
# commands found are made up in a folder of their own.
set -uo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for cmd in grep readlink; do ln -s "$(command -v "$cmd")" "$tmp/$cmd"; done
printf '#!/bin/sh\necho 1000\n' > "$tmp/id"
printf '#!/bin/sh\n[ "$3" = poppler-utils ] || echo "install ok installed"\n' > "$tmp/dpkg-query"
printf '#!/bin/sh\necho "$@" >> "%s/apt-get.called"\n' "$tmp" > "$tmp/apt-get"
chmod +x "$tmp/id" "$tmp/dpkg-query" "$tmp/apt-get"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

out=$(PATH=$tmp "$(command -v bash)" "$script" 2>&1)
status=$?
printf '%s\n' "$out"
check "it fails" '[ "$status" -ne 0 ]'
check "it names the missing package" 'grep -q "poppler-utils" <<<"$out"'
check "it says to run it as root" 'grep -q "run it as root" <<<"$out"'
check "it does not try sudo" '! grep -q "command not found" <<<"$out"'
check "it installs nothing" '[ ! -e "$tmp/apt-get.called" ]'
exit $((failures > 0))
