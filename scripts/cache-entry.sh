# Sourced by the scripts that keep what they build under ~/.cache/lumorb
# (build-web.sh, windows-deps.sh, debian-source.sh, test-windows.sh): two
# runs at once, from one checkout or two, neither build a thing twice nor
# break each other's work.
#
# An entry of the cache is a folder made once. Its maker holds an exclusive
# lock (flock) on a file beside it, .NAME.lock, while it looks for the entry
# and builds it, in a work folder .building-NAME beside it that becomes the
# entry by a rename when complete. A second run waits for the lock, then
# finds the entry and uses it. A work folder found by the lock's holder is
# what a dead run left (a live one would hold the lock), and is removed.
# The lock is held through an open file that the builder's processes
# inherit: it goes with the last of them, however the run ends, and a
# build whose script was killed while its compiler still runs still holds
# it.

# cache_lock FILE: takes the exclusive lock on FILE (made if missing),
# saying on standard error that it waits when another run holds it. Held
# until cache_unlock or the end of the shell; one at a time.
cache_lock() {
  exec {CACHE_LOCK_FD}>>"$1"
  if ! flock -n "$CACHE_LOCK_FD"; then
    echo "${0##*/}: waiting for another run that holds $1" >&2
    flock "$CACHE_LOCK_FD"
  fi
}

cache_unlock() { exec {CACHE_LOCK_FD}>&-; }

# cache_entry ENTRY COMMAND ARGUMENT...: makes the folder ENTRY unless it is
# there. COMMAND WORK ARGUMENT... runs (in a subshell, with errexit), given a
# new empty folder WORK, and leaves the complete entry as the folder
# WORK/entry. If COMMAND fails or leaves no WORK/entry, the run ends with an
# error naming ENTRY; WORK, with any logs, stays until the next run for
# ENTRY.
cache_entry() {
  local entry=$1
  shift
  local dir=${entry%/*} name=${entry##*/}
  local work=$dir/.building-$name status=0 errexit=${-//[^e]/}
  mkdir -p "$dir"
  cache_lock "$dir/.$name.lock"
  if [[ ! -d $entry ]]; then
    rm -rf "$work"
    mkdir "$work"
    # The command's own errexit: in a condition (if, ||) bash would ignore
    # it for every command inside.
    set +e
    (
      set -e
      "$1" "$work" "${@:2}"
    )
    status=$?
    [[ -z $errexit ]] || set -e
    if ((status != 0)) || [[ ! -d $work/entry ]]; then
      echo "${0##*/}: building $entry failed (its work folder $work stays until the next run)" >&2
      exit 1
    fi
    mv -T "$work/entry" "$entry"
    rm -rf "$work"
  fi
  cache_unlock
}
