#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format (.clang-format at the top) makes
# of it; prints the places. Format a file with `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror
