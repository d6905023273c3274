#!/usr/bin/env bash
# Runs a command with DISPLAY on a private X server (no window manager).
# Usage: under_xvfb.sh COMMAND...
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
x_setup
x_start_server
"$@"
