# Shared by scripts/test-package.sh, test-web.sh and test-windows.sh: the
# README's section "Your own program on the web and on Windows", taken
# verbatim.
#
# own_program_folder DIR: makes DIR with the section's sun.cpp and
#   CMakeLists.txt, and examples/sketch-stamp.png as sun.png.
# own_program_command N: prints the section's N-th build command (1 Linux,
#   2 the web, 3 Windows); run it in that folder with LUMORB, LUMORB_WEB or
#   LUMORB_WINDOWS set.
# own_program_sun_colour: the colour, RRGGBB, of sun.png's middle pixel.
# own_program_check_picture FILE: checks a picture of the program's window
#   (or canvas): the buffer at a whole scale, centred, with the background
#   and the sun's middle pixel where the program draws them.

OWN_PROGRAM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

own_program__section() {
  sed -n '/^## Your own program on the web and on Windows$/,/^## /p' "$OWN_PROGRAM_ROOT/README.md"
}
# own_program__block LANGUAGE: the section's first code block in LANGUAGE.
own_program__block() {
  own_program__section | sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/p" | sed '1d;/^```$/,$d'
}

own_program_folder() {
  mkdir -p "$1"
  own_program__block cpp >"$1/sun.cpp"
  own_program__block cmake >"$1/CMakeLists.txt"
  cp "$OWN_PROGRAM_ROOT/examples/sketch-stamp.png" "$1/sun.png"
  [[ -s $1/sun.cpp && -s $1/CMakeLists.txt ]] || { echo "README: no program in its own-program section" >&2; return 1; }
}

own_program_command() {
  local command
  command=$(own_program__section | sed -n '/^```sh$/,/^```$/p' | grep -E '^(emcmake )?cmake -S ' | sed -n "$1p")
  [[ -n $command ]] || { echo "README: no build command $1 in its own-program section" >&2; return 1; }
  echo "$command"
}

# own_program__pixel FILE X Y: the pixel as RRGGBB.
own_program__pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr a-f A-F
}

own_program_sun_colour() { own_program__pixel "$OWN_PROGRAM_ROOT/examples/sketch-stamp.png" 11 11; }

own_program_check_picture() {
  local file=$1 size width height scale left top
  size=$(identify -format '%w %h' "$file")
  read -r width height <<<"$size"
  scale=$((width / 320 < height / 180 ? width / 320 : height / 180))
  ((scale >= 1)) || { echo "the picture is $width x $height, smaller than the program's 320 x 180" >&2; return 1; }
  left=$(((width - 320 * scale) / 2)) top=$(((height - 180 * scale) / 2))
  # The sun (24 x 24) is drawn at (148, 78): its middle pixel (11, 11) at
  # (159, 89); the background below it, at (20, 170).
  local sun background expected_sun
  expected_sun=$(own_program_sun_colour)
  sun=$(own_program__pixel "$file" $((left + 159 * scale + scale / 2)) $((top + 89 * scale + scale / 2)))
  background=$(own_program__pixel "$file" $((left + 20 * scale + scale / 2)) $((top + 170 * scale + scale / 2)))
  [[ $background == 181C38 ]] || { echo "the background is #$background, expected #181C38 (scale $scale)" >&2; return 1; }
  [[ $sun == "$expected_sun" ]] || { echo "the sun's middle is #$sun, expected #$expected_sun (scale $scale)" >&2; return 1; }
  echo "$width x $height: the picture at scale $scale"
}

# own_program_wait_picture WINDOW: with tests/e2e/xvfb.sh, captures the
# program's X window until it shows the picture (own_program_check_picture);
# fails after X_TIMEOUT seconds.
own_program_wait_picture() {
  local deadline=$((SECONDS + X_TIMEOUT))
  while ((SECONDS < deadline)); do
    if x_capture "$1" "$X_TMP/own.png" && own_program_check_picture "$X_TMP/own.png" 2>"$X_TMP/own.why"; then
      return 0
    fi
    sleep 0.2
  done
  x_fail "the window never showed the program's picture" "$X_TMP/own.why"
}
