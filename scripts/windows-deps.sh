#!/usr/bin/env bash
# Builds, for 64-bit Windows with MinGW-w64, the libraries the project needs
# from Debian's own source packages (SDL2, libpng, FreeType, SDL2_ttf, SDL2_mixer,
# giflib, Highway's headers, GoogleTest), each into a prefix of its own outside the
# tree, and prints those prefixes separated by ";" (for CMAKE_PREFIX_PATH).
# A prefix is named after the library, its version, its build options and
# the compiler's version, and is built only when missing: into a work
# folder, moved into place when complete, under a lock of its own
# (scripts/cache-entry.sh), so that an interrupted build leaves nothing half
# done behind and two runs at once build it once.
# zlib is Debian's libz-mingw-w64-dev. The licence of each library that
# the programs carry lies in its prefix under share/licenses/<name>/, where
# the Windows package takes it from; a last prefix holds those of zlib and
# of MinGW-w64's runtime (start-up code, winpthreads), linked in too.
#
# Ninja builds them: its checks while configuring (hundreds for SDL2) cost
# much less than Make's.
# Usage: scripts/windows-deps.sh   (LUMORB_CACHE overrides ~/.cache/lumorb)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${LUMORB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumorb}/windows
toolchain=$root/cmake/x86_64-w64-mingw32.cmake
compiler=gcc$(x86_64-w64-mingw32-g++-posix -dumpversion)
jobs=${LUMORB_JOBS:-2}
mkdir -p "$cache/src"
source "$root/scripts/cache-entry.sh"

# source_tree PACKAGE: sets tree to the unpacked source tree of a Debian
# source package, fetched once into the cache (unpacked aside under the
# package's lock, then moved in).
source_tree() {
  local fetch=$cache/.source-$1 fetched
  cache_lock "$cache/src/.$1.lock"
  tree=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1)
  if [[ -z $tree ]]; then
    rm -rf "$fetch"
    fetched=$("$root/scripts/debian-source.sh" "$fetch" "$1")
    tree=$cache/src/${fetched##*/}
    mv -T "$fetched" "$tree"
    rm -rf "$fetch"
  fi
  cache_unlock
}

# version TREE: the upstream version in a source tree's name
# (libsdl2-2.26.5+dfsg gives 2.26.5).
version() {
  local v=${1##*/}
  v=${v#"${v%%-[0-9]*}-"}
  echo "${v%%+*}"
}

prefixes=()
# dependency NAME PACKAGE LICENCES CMAKE-ARGUMENTS...: builds a library with
# its own CMake (release, MinGW toolchain, the prefixes before it on the
# search path) unless its prefix is there; adds the prefix to the list.
# LICENCES: the licence files in its source tree, separated by blanks, for
# share/licenses/NAME/ when the library's install leaves none there (none
# for a library that no shipped program carries).
dependency() {
  local name=$1 package=$2 licences=$3 tree prefix
  shift 3
  source_tree "$package"
  # The name holds a digest of the options too, so that changed options
  # build afresh.
  prefix=$cache/$name-$(version "$tree")-$(printf '%s\n' "$@" | sha1sum | cut -c1-8)-$compiler
  cache_entry "$prefix" build_dependency "$name" "$tree" "$licences" "$@"
  prefixes+=("$prefix")
}

# build_dependency WORK NAME TREE LICENCES CMAKE-ARGUMENTS...: cache_entry's
# command for a library's prefix.
build_dependency() {
  local work=$1 name=$2 tree=$3 licences=$4 licence
  shift 4
  echo "Building $name for Windows (once; kept in $cache)" >&2
  if ! {
    cmake -S "$tree" -B "$work/build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$work/entry" -DCMAKE_PREFIX_PATH="$(IFS=';' && echo "${prefixes[*]}")" \
      "$@" &&
      cmake --build "$work/build" --parallel "$jobs" &&
      cmake --install "$work/build"
  } >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log" >&2
    echo "scripts/windows-deps.sh: building $name failed (log: $work/build.log)" >&2
    return 1
  fi
  # Unless its own install put it there already.
  if [[ ! -d $work/entry/share/licenses ]]; then
    for licence in $licences; do
      mkdir -p "$work/entry/share/licenses/$name"
      cp "$tree/$licence" "$work/entry/share/licenses/$name/"
    done
  fi
}

# SDL2 as SDL2.dll, with what the framework uses: video, rendering, events,
# timers and threads, audio, and joysticks and game controllers (with HIDAPI,
# which the virtual joysticks of the tests need, and haptics, which Windows'
# joystick drivers share); the other subsystems only cost build time.
dependency sdl2 libsdl2 LICENSE.txt -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
  -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON -DSDL_HAPTIC=ON -DSDL_HIDAPI=ON -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF \
  -DSDL_CCACHE=OFF
# libpng, static, on the MinGW zlib.
dependency libpng libpng1.6 LICENSE -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF
# FreeType, static, with its own gzip reader and no optional library:
# SDL2_ttf takes it into SDL2_ttf.dll.
dependency freetype freetype "LICENSE.TXT docs/FTL.TXT docs/GPLv2.TXT" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
dependency sdl2-ttf libsdl2-ttf LICENSE.txt -DBUILD_SHARED_LIBS=ON -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
# SDL2_mixer as SDL2_mixer.dll, with the decoders its source bundles (WAV,
# OGG Vorbis through stb_vorbis, FLAC through dr_flac, MP3 through dr_mp3):
# no other DLL to ship. Debian's source drops the external libraries, so
# MOD, Opus and MIDI are left out.
dependency sdl2-mixer libsdl2-mixer LICENSE.txt -DBUILD_SHARED_LIBS=ON -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB \
  -DSDL2MIXER_FLAC=ON -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_FLAC_DRFLAC=ON -DSDL2MIXER_MP3=ON \
  -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_INSTALL=ON
# giflib, static (its Makefile builds shared libraries and tools): the
# library is the Makefile's SOURCES (Debian's take quantize.c in, for
# GifQuantizeBuffer), compiled with the MinGW compiler; a pkg-config file
# like Debian's, and its licence.
build_giflib() {
  local work=$1 tree=$2 files
  echo "Building giflib for Windows (once; kept in $cache)" >&2
  read -ra files <<<"$(sed -n '/^SOURCES *=/,/[^\\]$/p' "$tree/Makefile" | sed 's/^SOURCES *=//; s/\\//' | tr '\n' ' ')"
  [[ " ${files[*]} " == *" quantize.c "* ]] || { echo "giflib: its Makefile's SOURCES lack quantize.c" >&2; return 1; }
  mkdir -p "$work/obj" "$work/entry/lib/pkgconfig" "$work/entry/include" "$work/entry/share/licenses/giflib"
  printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -I{} x86_64-w64-mingw32-gcc-posix -O2 -std=gnu99 -c "$tree/{}" -o "$work/obj/{}.o"
  x86_64-w64-mingw32-ar rcs "$work/entry/lib/libgif.a" "$work"/obj/*.o
  cp "$tree/gif_lib.h" "$work/entry/include/"
  cp "$tree/COPYING" "$work/entry/share/licenses/giflib/"
  printf 'prefix=%s\nName: libgif\nDescription: GIF images\nVersion: %s\nLibs: -L${prefix}/lib -lgif\nCflags: -I${prefix}/include\n' \
    "$3" "$(version "$tree")" >"$work/entry/lib/pkgconfig/libgif.pc"
}
source_tree giflib
giflib_prefix=$cache/giflib-$(version "$tree")-$(declare -f build_giflib | sha1sum | cut -c1-8)-$compiler
cache_entry "$giflib_prefix" build_giflib "$tree" "$giflib_prefix"
prefixes+=("$giflib_prefix")
# Highway: the field kernel uses its headers alone.
dependency highway highway LICENSE -DBUILD_SHARED_LIBS=OFF -DHWY_ENABLE_CONTRIB=OFF \
  -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_TESTS=OFF -DBUILD_TESTING=OFF
dependency googletest googletest "" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF

# zlib's and MinGW-w64's licences, as Debian states them.
runtime=$cache/licences-$(dpkg-query -W -f='zlib-${Version}' libz-mingw-w64-dev)-$(dpkg-query -W -f='mingw-w64-${Version}' mingw-w64-common)
runtime_licences() {
  mkdir -p "$1/entry/share/licenses/zlib" "$1/entry/share/licenses/mingw-w64"
  cp /usr/share/doc/libz-mingw-w64-dev/copyright "$1/entry/share/licenses/zlib/"
  cp /usr/share/doc/mingw-w64-common/copyright "$1/entry/share/licenses/mingw-w64/"
}
cache_entry "$runtime" runtime_licences
prefixes+=("$runtime")

IFS=';'
echo "${prefixes[*]}"
