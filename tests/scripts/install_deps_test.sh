#!/bin/sh
# install_deps_test.sh TOP: scripts/install-deps with stand-ins for dpkg-query, sudo and apt-get.
# While another package manager holds the package lists it waits and tries again, the install
# waits for the package database's lock (apt's own DPkg::Lock::Timeout), and any other failure of
# apt ends it at once.
set -eu
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  sed 's/^/  output: /' "$work/out"
  sed 's/^/  apt-get /' "$work/calls" 2>/dev/null || true
  exit 1
}

mkdir "$work/bin"
# Nothing is installed.
printf '#!/bin/sh\necho not-installed\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# The package lists are locked for the first LOCKED_UPDATES updates; UPDATE_BREAKS fails them otherwise.
cat >"$work/bin/apt-get" <<'APT'
#!/bin/sh
echo "$*" >>"$WORK/calls"
case " $* " in
  *" update "*)
    n=$(grep -c '^update' "$WORK/calls" || true)
    if [ -n "${UPDATE_BREAKS:-}" ]; then
      echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" >&2
      exit 100
    fi
    if [ "$n" -le "${LOCKED_UPDATES:-0}" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
      exit 100
    fi
    echo "Reading package lists..." ;;
esac
exit 0
APT
chmod +x "$work/bin/"*
export WORK="$work" PATH="$work/bin:$PATH"

run() {
  rm -f "$work/calls"
  status=0
  env "$@" sh "$top/scripts/install-deps" play >"$work/out" 2>&1 || status=$?
}

run LOCKED_UPDATES=2
[ "$status" -eq 0 ] || fail "with the lists locked twice it ended with status $status"
[ "$(grep -c '^update' "$work/calls")" -eq 3 ] || fail "the update was not tried until the lists were free"
grep -q 'Waiting for another package manager' "$work/out" || fail "it did not say that it waits"
install=$(grep '^install ' "$work/calls" || true)
case "$install" in
  *"-o DPkg::Lock::Timeout="[1-9]*) ;;
  *) fail "the install does not wait for the package database: $install" ;;
esac
case " $install " in *" qt6-base-dev "*) ;; *) fail "the play packages were not installed: $install" ;; esac

run UPDATE_BREAKS=1
[ "$status" -ne 0 ] || fail "a failed update still ended with status 0"
[ "$(grep -c '^update' "$work/calls")" -eq 1 ] || fail "a failure other than the lock was tried again"
grep -q '^install ' "$work/calls" && fail "it installed after a failed update"
grep -q 'Failed to fetch' "$work/out" || fail "apt's reason was not shown"
echo "PASS: install-deps waits for another package manager and fails at once otherwise"
