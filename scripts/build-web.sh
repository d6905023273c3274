#!/usr/bin/env bash
# Builds the demo and the framework's examples for the web with Emscripten,
# as pages in BUILD-DIR/site/ (index.html links them), and installs the
# framework for other web programs in BUILD-DIR/prefix/.
#
# SDL2, SDL2_ttf, SDL2_mixer, FreeType, libpng, zlib, giflib and Highway are built for
# Emscripten from Debian's source packages (Debian's emcc ships no usable
# ports of them) once, and kept outside the tree in
#   ${LUMORB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/lumorb}/web/<name>-<version>-<recipe>-emscripten-<emcc version>/
# keyed by the versions of the Debian packages and of emcc. Each is built in
# a work folder and moved into place when complete, under a lock of its own
# (scripts/cache-entry.sh), so that an interrupted build is never taken for
# a finished one and two runs at once build it once.
#
# Also installs puppeteer-core (tests/web/package-lock.json) in
# BUILD-DIR/node/ for the browser tests (scripts/test-web.sh) and timing
# (scripts/bench-web.sh).
#
# Usage: scripts/build-web.sh [BUILD-DIR]   (default: build-web)
#   It prints the folders it made: the site, and the prefix that holds the
#   framework and its dependencies for Emscripten (a program of your own:
#   emcmake cmake -DCMAKE_FIND_ROOT_PATH=BUILD-DIR/prefix ...).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
"$root/scripts/setup.sh" web
source "$root/scripts/cache-entry.sh"

# Debian's emcc runs on Debian's Python and Node (a Python or Node earlier on
# PATH can be a slow shim or lack the modules): acorn comes from
# /usr/share/nodejs. The package's tools are consistent, so emcc's check of
# them on every call is skipped.
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1
emcc_version=$(emcc -dumpversion)
cache=${LUMORB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumorb}/web
mkdir -p "$cache"

# The dependencies' install prefixes so far, for the next one's find_package.
roots=()

# Configures, builds and installs one CMake project for Emscripten. Its
# configure checks compile without linking: every link runs Emscripten's
# JavaScript compiler, seconds each, and a library's checks are about what
# compiles (the final link of the pages catches any missing function).
# cmake_project SOURCE BUILD PREFIX CMAKE-ARGUMENTS...
cmake_project() {
  local src=$1 build=$2 prefix=$3
  shift 3
  local roots_list
  roots_list=$(IFS=';' && echo "${roots[*]}")
  emcmake cmake -G Ninja -S "$src" -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$roots_list" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY "$@" >"$build.configure.log" 2>&1 ||
    { tail -30 "$build.configure.log"; return 1; }
  cmake --build "$build" --parallel 2 >"$build.build.log" 2>&1 || { tail -30 "$build.build.log"; return 1; }
  cmake --install "$build" >/dev/null
}

# SDL2's configure tests its C library with about two hundred checks, each
# one an emcc run of seconds. SDL2 keeps the answers for Emscripten in its
# own configuration header, include/SDL_config_emscripten.h: given to CMake
# as cached results (1 where that header defines the name, 0 for the others
# the checks would set), the checks are skipped. Linking the pages proves
# every function SDL2 then calls is there.
sdl_answers() {
  local src=$1 name
  local -A defined=()
  while read -r name; do defined[$name]=1; done < <(
    sed -n 's/^#define \(HAVE_[A-Z0-9_]*\) 1$/\1/p' "$src/include/SDL_config_emscripten.h"
  )
  sed -n 's/^#cmakedefine \(HAVE_[A-Z0-9_]*\).*/\1/p' "$src/include/SDL_config.h.cmake" | sort -u |
    while read -r name; do echo "-D$name=${defined[$name]:-0}"; done
}

build_zlib() {
  # zlib's own CMake builds shared libraries and test programs as well; the
  # static library is its fifteen sources.
  local src=$1 work=$2 prefix=$3
  mkdir -p "$work/obj" "$DESTDIR$prefix/lib" "$DESTDIR$prefix/include"
  local files=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
    inftrees trees uncompr zutil)
  printf '%s\n' "${files[@]}" |
    xargs -P 2 -I{} emcc -O2 -DHAVE_UNISTD_H -c "$src/{}.c" -o "$work/obj/{}.o"
  emar rcs "$DESTDIR$prefix/lib/libz.a" "$work"/obj/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$DESTDIR$prefix/include/"
}

build_giflib() {
  # giflib has a plain Makefile; the library is its eight sources (Debian's
  # take quantize.c in, for GifQuantizeBuffer). Debian's package has a
  # pkg-config file: one with the same name here.
  local src=$1 work=$2 prefix=$3
  mkdir -p "$work/obj" "$DESTDIR$prefix/lib/pkgconfig" "$DESTDIR$prefix/include"
  local files
  read -ra files <<<"$(sed -n '/^SOURCES *=/,/[^\\]$/p' "$src/Makefile" | sed 's/^SOURCES *=//; s/\\//' | tr '\n' ' ')"
  [[ " ${files[*]} " == *" quantize.c "* ]] || { echo "giflib: its Makefile's SOURCES lack quantize.c" >&2; return 1; }
  printf '%s\n' "${files[@]}" | xargs -P 2 -I{} emcc -O2 -std=gnu99 -c "$src/{}" -o "$work/obj/{}.o"
  emar rcs "$DESTDIR$prefix/lib/libgif.a" "$work"/obj/*.o
  cp "$src/gif_lib.h" "$DESTDIR$prefix/include/"
  printf 'prefix=%s\nName: libgif\nDescription: GIF images\nVersion: %s\nLibs: -L${prefix}/lib -lgif\nCflags: -I${prefix}/include\n' \
    "$prefix" "${src##*-}" >"$DESTDIR$prefix/lib/pkgconfig/libgif.pc"
}

build_libpng() {
  cmake_project "$1" "$2/build" "$3" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

build_highway() {
  cmake_project "$1" "$2/build" "$3" -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF \
    -DHWY_ENABLE_TESTS=OFF -DBUILD_TESTING=OFF
}

build_freetype() {
  # With the zlib built above: FreeType's own copy of zlib would define the
  # same symbols again in the same program.
  cmake_project "$1" "$2/build" "$3" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
  local answers
  mapfile -t answers < <(sdl_answers "$1")
  # Only the subsystems the framework uses: video, render, events, timers,
  # files and the base path, audio (the browser's Web Audio) and the
  # joystick layer (the browser's gamepads).
  cmake_project "$1" "$2/build" "$3" "${answers[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL2_DISABLE_UNINSTALL=ON -DSDL_CCACHE=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DSDL_AUDIO=ON -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
    -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_SYSTEM_ICONV=OFF
}

build_sdl2_ttf() {
  cmake_project "$1" "$2/build" "$3" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
}

# SDL2_mixer with the decoders its source bundles (WAV, OGG Vorbis through
# stb_vorbis, FLAC through dr_flac, MP3 through dr_mp3). Debian's source
# drops the folder of external libraries, so MOD, Opus and MIDI are left
# out.
build_sdl2_mixer() {
  cmake_project "$1" "$2/build" "$3" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=ON \
    -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_FLAC_DRFLAC=ON -DSDL2MIXER_MP3=ON \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
}

# dependency NAME SOURCE-PACKAGE BINARY-PACKAGE: builds NAME from Debian's
# SOURCE-PACKAGE unless the cache has it, and adds its prefix to roots. The
# version is the one of the installed BINARY-PACKAGE (the native build's).
dependency() {
  local name=$1 source=$2 binary=$3 version
  version=$(dpkg-query -W -f='${source:Upstream-Version}' "$binary:$(dpkg --print-architecture)")
  # The key names the recipe too (a digest of its build function), so that
  # a changed recipe builds afresh.
  local recipe
  recipe=$(declare -f "build_${name//-/_}" | sha1sum | cut -c1-8)
  local prefix=$cache/$name-$version-$recipe-emscripten-$emcc_version
  cache_entry "$prefix" build_dependency "$name" "$source" "$version" "$prefix"
  roots+=("$prefix")
}

# build_dependency WORK NAME SOURCE-PACKAGE VERSION PREFIX: cache_entry's
# command for a dependency's PREFIX, which it installs under a staging
# folder with the final paths (so that the files naming their prefix name
# the final one), then moves to WORK/entry.
build_dependency() {
  local work=$1 name=$2 source=$3 version=$4 prefix=$5 src
  echo "Building $name $version for Emscripten $emcc_version (once; kept in $cache)"
  src=$("$root/scripts/debian-source.sh" "$work/src" "$source")
  [[ $src == *"-$version" ]] ||
    echo "  note: Debian's source is $(basename "$src"), the native package $version"
  DESTDIR=$work/stage "build_${name//-/_}" "$src" "$work" "$prefix"
  mv "$work/stage$prefix" "$work/entry"
}

dependency zlib zlib zlib1g-dev
dependency libpng libpng1.6 libpng-dev
dependency highway highway libhwy-dev
dependency freetype freetype libfreetype-dev
dependency sdl2 libsdl2 libsdl2-dev
dependency sdl2-ttf libsdl2-ttf libsdl2-ttf-dev
dependency sdl2-mixer libsdl2-mixer libsdl2-mixer-dev
dependency giflib giflib libgif-dev

# The project itself, with its own CMake files under emcmake: the framework,
# the demo and the examples as pages, the framework installed in the prefix.
roots_list=$(IFS=';' && echo "${roots[*]}")
mkdir -p "$out"
# Configured afresh when the dependencies' prefixes change, since CMake
# keeps the paths it found.
if [[ -f $out/build/CMakeCache.txt && $(cat "$out/roots" 2>/dev/null) != "$roots_list" ]]; then
  rm -rf "$out/build"
fi
echo "$roots_list" >"$out/roots"
if [[ ! -f $out/build/CMakeCache.txt ]]; then
  emcmake cmake -G Ninja -S "$root" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON \
    -DLUMORB_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$out/prefix" \
    -DCMAKE_FIND_ROOT_PATH="$roots_list" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
fi
cmake --build "$out/build" --parallel 2
# The framework's prefix for web programs holds its dependencies as well, so
# that one CMAKE_FIND_ROOT_PATH finds them all.
rm -rf "$out/prefix" && mkdir -p "$out/prefix"
for dir in "${roots[@]}"; do cp -a "$dir/." "$out/prefix/"; done
cmake --install "$out/build" --component dev >/dev/null

# puppeteer-core for the browser tests and the timing, as the lock file pins
# it, in the build folder; it drives Debian's Chromium and downloads no
# browser of its own.
node_dir=$out/node
if [[ ! -d $node_dir/node_modules ]] || ! cmp -s "$root/tests/web/package-lock.json" "$node_dir/package-lock.json"; then
  rm -rf "$node_dir"
  mkdir -p "$node_dir"
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$node_dir/"
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

echo "site:   $out/build/site"
echo "prefix: $out/prefix"
