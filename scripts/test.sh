#!/usr/bin/env bash
# Builds Tellora with its tests and benchmarks and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# The repository's format is part of the test: a file that differs fails.
# A copy without its history (an unpacked archive, maybe inside another
# repository) has its sources found by name, outside the build folders.
cd "$root"
if [ "$(git rev-parse --show-cdup 2>/dev/null || echo elsewhere)" = "" ]; then
    mapfile -d '' sources < <(git ls-files -z '*.cpp' '*.h')
else
    mapfile -d '' sources < <(find . \( -path './build*' -o -path ./.cache -o -path ./.git \) -prune \
        -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# Given no file, clang-format would read its standard input and pass.
[ "${#sources[@]}" -gt 0 ] || { echo "No C++ source found in $root to check the format of." >&2; exit 1; }
clang-format --dry-run -Werror "${sources[@]}"
# Warnings are errors here, so none can land.
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELLORA_WERROR=ON >/dev/null
cmake --build "$root/build/test" -j"$(nproc)"
cd "$root/build/test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300
