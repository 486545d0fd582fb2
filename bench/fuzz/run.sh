#!/usr/bin/env bash
# Fuzzes the record-file path of the engine with libFuzzer under
# AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
#   bench/fuzz/run.sh [SECONDS]      default 600
# Needs Debian's clang and its fuzzer runtime:
#   apt-get install -y clang libclang-rt-14-dev
# The corpus grows in build/fuzz/corpus (seeded from the record-file
# fixtures); a crashing input is written to build/fuzz/ as crash-*.
set -euo pipefail
cd "$(dirname "$0")/../.."
SECONDS_TO_RUN="${1:-600}"
OUT=build/fuzz
mkdir -p "$OUT/corpus"

# The engine library, instrumented (warnings are the regular build's business).
SANITIZE="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$OUT/engine" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIR_WERROR=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$SANITIZE" >/dev/null
cmake --build "$OUT/engine" --target zir_engine -j2
clang++ -std=c++20 -O1 -g $SANITIZE -fsanitize=fuzzer -Wall -Wextra -Werror \
  -I engine -isystem "$OUT/engine/engine/nlohmann-include" \
  bench/fuzz/record_file_fuzz.cpp "$OUT/engine/engine/libzir_engine.a" -licui18n -licuuc \
  -o "$OUT/record_file_fuzz"

cp engine/document/tests/fixtures/record-files/*/*.json "$OUT/corpus/"

cd "$OUT"
./record_file_fuzz corpus \
  -dict=../../bench/fuzz/record_file.dict \
  -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -print_final_stats=1
echo "corpus: $(ls corpus | wc -l) inputs, $(du -sh corpus | cut -f1)"
