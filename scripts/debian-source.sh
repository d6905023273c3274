#!/usr/bin/env bash
# Unpacks Debian's source packages with apt-get source, through a private
# apt configuration: its deb-src entries are copied from the system's own
# Debian source list, whose configuration is not changed. That private
# state is shared by every run and kept between runs (apt-get update then
# fetches only what changed): a run holds a lock on it from start to end
# (scripts/cache-entry.sh), since apt's own locking is off there.
# Usage: scripts/debian-source.sh DEST PACKAGE...
#   Each package's source tree lands in DEST (apt-get source's own folder
#   name, such as DEST/libsdl2-2.26.5+dfsg); its path is printed, one a line.
#   A failed update, download or unpack ends the run with an error that
#   names it, and prints no path.
set -euo pipefail
dest=$1
shift
cache=${LUMORB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumorb}
state=$cache/apt-source
source "$(dirname "$0")/cache-entry.sh"
mkdir -p "$state/lists/partial" "$state/archives/partial" "$state/sources.list.d" "$dest"
cache_lock "$cache/.apt-source.lock"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fail() {
  sed 's/^/  | /' "$log" >&2
  echo "scripts/debian-source.sh: $1" >&2
  exit 1
}

# The system's Debian entries, deb822 and one-line forms, as deb-src.
: >"$state/sources.list"
rm -f "$state/sources.list.d/"*
for f in /etc/apt/sources.list.d/*.sources; do
  [[ -e $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$state/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [[ -e $f ]] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$state/sources.list"
done
apt_options=(
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/sources.list.d"
  -o "Dir::State::Lists=$state/lists" -o "Dir::Cache::Archives=$state/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root
)
apt-get "${apt_options[@]}" update -qq >"$log" 2>&1 ||
  fail "apt-get update of the Debian source lists failed"
cd "$dest"
for package in "$@"; do
  before=$(ls -d */ 2>/dev/null || true)
  # The release's own version first: the security archive's mirror may
  # hold the binary packages of an update but not its sources.
  apt-get "${apt_options[@]}" source -qq "$package/$(. /etc/os-release && echo "$VERSION_CODENAME")" \
    >"$log" 2>&1 ||
    apt-get "${apt_options[@]}" source -qq "$package" >"$log" 2>&1 ||
    fail "downloading or unpacking the source of $package failed"
  made=$(comm -13 <(echo "$before") <(ls -d */ 2>/dev/null || true))
  [[ $(wc -l <<<"$made") == 1 && -n $made ]] ||
    fail "apt-get source $package did not leave exactly one new folder in $PWD (new: ${made:-none})"
  echo "$PWD/${made%/}"
done
