#!/usr/bin/env bash
# Sets up the machine, builds the program and shows it working against the
# simulated device on loopback. Until the device link exists it only builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
bash tools/build.sh native
bash tools/build.sh windows
echo "built: $(ls build/windows/*.exe 2>/dev/null | tr '\n' ' ')"
