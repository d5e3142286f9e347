#!/usr/bin/env bash
# scripts/setup.sh and scripts/run.sh in a copy of the repository, with apt,
# dpkg, npm, cmake and the program replaced by stand-ins that log their calls.
# Usage: bash setup_and_run_test.sh <repository>
set -euo pipefail
repo=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

mkdir -p "$work/tree/scripts" "$work/tree/frontend" "$work/tree/build" "$work/bin"
cp "$repo"/scripts/{setup,build,run}.sh "$work/tree/scripts/"
echo '{"lockfileVersion":3}' >"$work/tree/frontend/package-lock.json"
log="$work/log"
export FAKE_LOG=$log

# dpkg-query answers in the format asked for: the whole status line, or only
# its last word. wine is half-configured, xvfb absent, cmake installed on hold.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
format=$2 package=$3
case $package in
  xvfb) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
  wine) want=install state=half-configured ;;
  cmake) want=hold state=installed ;;
  *) want=install state=installed ;;
esac
case $format in
  *db:Status-Status*) printf '%s' "$state" ;;
  *) printf '%s ok %s' "$want" "$state" ;;
esac
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_LOG"
FAKE
cat >"$work/bin/npm" <<'FAKE'
#!/usr/bin/env bash
echo "npm $*" >>"$FAKE_LOG"
[ "$1" = ci ] && rm -rf node_modules && mkdir node_modules
exit 0
FAKE
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$FAKE_LOG"
FAKE
cat >"$work/tree/build/quillmere" <<'FAKE'
#!/usr/bin/env bash
echo "quillmere $*" >>"$FAKE_LOG"
FAKE
chmod +x "$work/bin/"* "$work/tree/build/quillmere"
export PATH="$work/bin:$PATH"

# The first set-up: apt waits for the lock, gets the absent and the
# half-configured package and leaves the held one; npm ci runs.
bash "$work/tree/scripts/setup.sh" >/dev/null
grep -qx 'apt-get -o DPkg::Lock::Timeout=600 update' "$log" || fail "update does not wait for the lock"
install=$(grep ' install ' "$log" || true)
[[ $install == "apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "* ]] ||
  fail "install does not wait for the lock: $install"
[[ " $install " == *" xvfb "* && " $install " == *" wine "* ]] ||
  fail "absent or half-configured package not installed: $install"
[[ " $install " != *" cmake "* ]] || fail "a held, installed package is installed again: $install"
[ "$(grep -c '^npm ci' "$log")" = 1 ] || fail "npm ci did not run on the first set-up"

# Nothing changed: no npm ci. A changed lock file: npm ci again.
bash "$work/tree/scripts/setup.sh" >/dev/null
[ "$(grep -c '^npm ci' "$log")" = 1 ] || fail "npm ci ran again with the same lock file"
echo '{"lockfileVersion":3,"changed":true}' >"$work/tree/frontend/package-lock.json"
bash "$work/tree/scripts/setup.sh" >/dev/null
[ "$(grep -c '^npm ci' "$log")" = 2 ] || fail "npm ci did not run after the lock file changed"

# Running builds the program only, then opens the sample.
: >"$log"
bash "$work/tree/scripts/run.sh" >/dev/null
builds=$(grep '^cmake --build' "$log" || true)
[[ $builds == *"--target quillmere" ]] || fail "run.sh builds more than the program: $builds"
grep -qx "quillmere $work/tree/docs/sample.md" "$log" || fail "run.sh did not open the sample"

[ "$failed" = 0 ] && echo "setup and run: passed"
exit "$failed"
