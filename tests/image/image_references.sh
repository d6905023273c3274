#!/usr/bin/env bash
# Makes the references for the image file tests in OUT: real test images
# that come with Debian's source packages of the codecs (SDL2_image's
# test/, libjpeg-turbo's testimages/, giflib's pic/, libwebp's examples/),
# fetched once into the cache, each beside what an independent decoder
# makes of it: Pillow for the lossless formats and WebP (Pillow uses
# libwebp, as SDL2_image does), libjpeg-turbo's djpeg for JPEG.
#
# OUT/cases lists one case a line: FILE KIND REFERENCE, KIND being exact,
# frames (every frame of an animation), jpeg or jpeg-arithmetic (exact
# where SDL2_image decodes JPEG with libjpeg-turbo, as Debian's does). A reference file holds the text line
# "WIDTH HEIGHT FRAMES DELAY-MS..." and then each frame's pixels as RGBA
# bytes, row after row.
# Usage: tests/image/image_references.sh SOURCE-ROOT OUT
set -euo pipefail
root=$1
out=$2
cache=${LUMORB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumorb}/image-tests
source "$root/scripts/cache-entry.sh"
mkdir -p "$cache"

# The files taken from each source package.
fetch_samples() {
  local work=$1 src
  mkdir -p "$work/entry"
  src=$("$root/scripts/debian-source.sh" "$work/src" libsdl2-image)
  cp "$src"/test/{sample.bmp,palette.bmp,palette.gif,sample.jpg,sample.png,sample.qoi,sample.tga,sample.webp} \
    "$work/entry/"
  src=$("$root/scripts/debian-source.sh" "$work/src" libjpeg-turbo)
  cp "$src"/testimages/{testorig.jpg,testimgint.jpg,testimgari.jpg,vgl_6548_0026a.bmp,nightshot_iso_100.bmp} \
    "$work/entry/"
  src=$("$root/scripts/debian-source.sh" "$work/src" giflib)
  cp "$src"/pic/{treescap.gif,treescap-interlaced.gif,x-trans.gif,porsche.gif,fire.gif,welcome2.gif} "$work/entry/"
  src=$("$root/scripts/debian-source.sh" "$work/src" libwebp)
  cp "$src"/examples/test.webp "$work/entry/"
}
samples=$cache/samples-$(declare -f fetch_samples | sha1sum | cut -c1-8)
cache_entry "$samples" fetch_samples

rm -rf "$out"
mkdir -p "$out"
cp "$samples"/* "$out/"
cd "$out"
for f in *.jpg; do djpeg -ppm -outfile "${f%.jpg}.djpeg.ppm" "$f"; done
# The TGA kinds the sources lack (SDL2_image's sample.tga is run-length
# coded true colour), made with ImageMagick: uncompressed true colour and
# a run-length coded palette.
convert sample.png -compress None made-plain.tga
convert porsche.gif -compress RLE made-palette-rle.tga

/usr/bin/python3 - <<'PY'
import glob
from PIL import Image

def write(name, frames, delays):
    w, h = frames[0].size
    with open(name, "wb") as f:
        f.write(("%d %d %d %s\n" % (w, h, len(frames), " ".join(map(str, delays)))).encode())
        for frame in frames:
            assert frame.size == (w, h)
            f.write(frame.convert("RGBA").tobytes())

cases = []
def case(file, kind, reference):
    cases.append("%s %s %s" % (file, kind, reference))

for f in sorted(glob.glob("*.bmp") + glob.glob("*.tga") + glob.glob("*.webp") + glob.glob("*.png")):
    write(f + ".ref", [Image.open(f)], [0])
    case(f, "exact", f + ".ref")
# Pillow 9.4 reads no QOI: SDL2_image's sample.qoi holds the picture of its
# sample.png.
case("sample.qoi", "exact", "sample.png.ref")
# testimgari.jpg is arithmetic-coded, which stb_image does not read.
for f in sorted(glob.glob("*.jpg")):
    write(f + ".ref", [Image.open(f[:-4] + ".djpeg.ppm")], [0])
    case(f, "jpeg-arithmetic" if f == "testimgari.jpg" else "jpeg", f + ".ref")
# GIFs: the first frame for LoadImageFile; every frame of the animations
# (each the whole picture at that point) with its delay for
# LoadImageFrames, as Pillow composes them.
for f in sorted(glob.glob("*.gif")):
    image = Image.open(f)
    write(f + ".ref", [image.convert("RGBA")], [0])
    case(f, "exact", f + ".ref")
    if getattr(image, "n_frames", 1) > 1:
        frames, delays = [], []
        for i in range(image.n_frames):
            image.seek(i)
            frames.append(image.convert("RGBA"))
            delays.append(image.info.get("duration", 0))
        write(f + ".frames", frames, delays)
        case(f, "frames", f + ".frames")
open("cases", "w").write("\n".join(cases) + "\n")
PY
