# shellcheck shell=bash
# What the CI stages that work in a fresh Debian root share; sourced.

# copy_tree DEST [--git]: this tree, as committed and changed, without its
# build folders, release and (unless --git) its history, into DEST.
copy_tree() {
  local exclude=(--exclude=./build --exclude=./dist)
  [[ ${2:-} == --git ]] || exclude+=(--exclude=./.git)
  mkdir -p "$1"
  tar "${exclude[@]}" -cf - . | tar -xf - -C "$1"
}

# make_root SUITE ROOT STAGE UNTESTED: a minimal Debian SUITE (debootstrap's
# minbase variant) in ROOT. Where none can be made (no archive at hand) the
# stage fails under CI=true, and elsewhere says that UNTESTED went untested
# and ends with status 0.
make_root() {
  local log
  log=$(mktemp)
  if debootstrap --variant=minbase "$1" "$2" http://deb.debian.org/debian >"$log" 2>&1; then
    rm -f "$log"
    return
  fi
  tail -n 5 "$log"
  rm -f "$log"
  if [[ ${CI:-} == true ]]; then
    echo "$3: debootstrap could not make a Debian $1 root"
    exit 1
  fi
  echo "$3: skipped: no Debian $1 root could be made here, so $4"
  exit 0
}

# in_root ROOT [--isolated] [--ci] COMMANDS: runs them as root in ROOT, as a
# fresh root shell there would, with /proc and /dev; --isolated in a private
# network namespace, --ci with CI and CXXFLAGS as this run has them.
in_root() {
  local root=$1 isolate=() pass=()
  shift
  while [[ $1 == --* ]]; do
    case $1 in
      --isolated) isolate=(.ci/isolated) ;;
      --ci) pass=("CI=${CI:-}" "CXXFLAGS=${CXXFLAGS:-}") ;;
    esac
    shift
  done
  # shellcheck disable=SC2016  # expanded by the inner shell
  "${isolate[@]}" unshare --mount --propagation private bash -c '
    root=$1 commands=$2
    shift 2
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" \
      bash -c "$commands"' in_root "$root" "$1" "${pass[@]}" </dev/null
}
