#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a short fixed time on its seed
# corpus, fuzz/corpus/NAME. Found inputs go to a scratch corpus, crashes to
# BUILD/fuzz-artifacts/. FUZZ_SECONDS (default 30) is the time per target, FUZZ_BUILD_DIR
# the build folder (default build-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}

# clang 14 (Debian's default) lacks __builtin_source_location, which <source_location>
# needs; clang 16 with its fuzzer runtime has it.
compiler=clang++-16
if ! command -v "$compiler" >/dev/null || ! dpkg -s libclang-rt-16-dev >/dev/null 2>&1; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing clang-16 and libclang-rt-16-dev for the fuzz targets"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang-16 libclang-rt-16-dev >/dev/null
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAEDQUEN_FUZZ=ON -DTAEDQUEN_TESTS=OFF -DTAEDQUEN_BENCHMARKS=OFF -DTAEDQUEN_SDL=OFF >/dev/null
targets=$(sed -n 's/^taedquen_fuzzer(\([A-Za-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build "$build" --parallel --target $(printf 'fuzz_%s ' $targets)

mkdir -p "$build/fuzz-artifacts"
for target in $targets; do
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # The bundled models are seeds of the model reader too.
  if [ "$target" = model ]; then
    cp data/c/TaEdQuen/*.asc "$scratch/"
  fi
  echo "fuzz_$target: ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$target-" \
    "$scratch" "fuzz/corpus/$target"
  rm -rf "$scratch"
  trap - EXIT
done
