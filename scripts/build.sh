#!/usr/bin/env bash
# Builds the engine natively (library, tests, CLI, benchmarks) and as
# WebAssembly, then the front end that embeds the WebAssembly module, then the
# desktop shell that embeds the built front end.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=/usr/share/nodejs
JOBS=$(nproc)

echo "== native build"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$JOBS"

echo "== WebAssembly build"
emcmake cmake -S . -B build/wasm -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/wasm --target zir_engine_wasm -j"$JOBS"
mkdir -p app/generated
cp build/wasm/engine/ziridarivo-engine.mjs build/wasm/engine/ziridarivo-engine.wasm app/generated/

echo "== front end"
(cd app && npx tsc --noEmit -p . && npx vite build --logLevel warn)

echo "== desktop shell"
cmake -S shell -B build/shell -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/shell -j"$JOBS"

echo "== open-source notices"
# The notices name the libraries the built shell loads, so they are known only
# now; when they change, the front end that carries them is built again and
# the shell embeds it again (an unchanged list rebuilds nothing).
NOTICES=app/generated/native-notices.json
before=$(cat "$NOTICES" 2>/dev/null || true)
node scripts/native-notices.mjs "$NOTICES" build/bin/ziridarivo
if [ "$(cat "$NOTICES")" != "$before" ]; then
  (cd app && npx vite build --logLevel warn)
  cmake --build build/shell -j"$JOBS"
fi
