#!/usr/bin/env bash
# scripts/start-postgres when things go wrong:
# - a server that cannot start (here: a port out of range) makes it fail with
#   the server's own reason, print no address, and leave no folder behind;
# - "stop" deletes only a folder that the script made.
set -uo pipefail
script=$1
ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1 || { echo "PostgreSQL is not installed"; exit 77; }

# Under /tmp and open to all, so that the user postgres reaches it when root runs this.
tmp=$(mktemp -d /tmp/lc-pg-test.XXXXXX)
chmod 755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

out=$(LC_ALL=C TMPDIR=$tmp LC_PG_PORT=70000 "$script" 2>&1)
status=$?
printf '%s\n' "$out"
check "a server that cannot start fails the script" '[ "$status" -ne 0 ]'
check "the server's reason is shown" 'grep -q "outside the valid range for parameter \"port\"" <<<"$out"'
check "no address is printed" '! grep -q "LC_PG_" <<<"$out"'
check "no folder is left" '[ -z "$(ls -A "$tmp")" ]'

mkdir "$tmp/keep"
touch "$tmp/keep/file"
"$script" stop "$tmp/keep" >/dev/null 2>&1
status=$?
check "stop refuses a folder that it did not make" '[ "$status" -ne 0 ] && [ -e "$tmp/keep/file" ]'

exit $((failures > 0))
