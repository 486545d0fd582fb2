#!/usr/bin/env bash
# Runs every test suite of a built tree and ends with one line
# "N passed, N failed" summing them all. Exits non-zero if anything failed
# or a suite could not report.
set -uo pipefail
cd "$(dirname "$0")/.."
RESULTS="$PWD/build/test-results"
rm -rf "$RESULTS" && mkdir -p "$RESULTS"

echo "== engine (native, GoogleTest)"
(cd build/native && ctest --output-on-failure --output-junit "$RESULTS/engine.xml" -j"$(nproc)")

echo "== engine (WebAssembly in Node)"
node --test --test-reporter=tap --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$RESULTS/wasm.xml" engine/wasm/tests/

echo "== front end (Vitest)"
(cd app && npx vitest run --reporter=default --reporter=junit --outputFile.junit="$RESULTS/unit.xml")

echo "== browser journeys (Chromium)"
(cd app && npx vitest run --config e2e/vitest.config.ts --reporter=default --reporter=junit \
  --outputFile.junit="$RESULTS/e2e.xml")

echo "== desktop shell (GoogleTest)"
(cd build/shell && ctest --output-on-failure --output-junit "$RESULTS/shell.xml" -j"$(nproc)")

echo "== desktop shell under Xvfb (WebKitWebDriver)"
# One file at a time: the crash test kills shells and should not share the machine with another.
node --test --test-concurrency=1 --test-reporter=tap --test-reporter-destination=stdout \
  --test-reporter=junit --test-reporter-destination="$RESULTS/shell-e2e.xml" \
  shell/tests/e2e/shell.test.mjs shell/tests/e2e/backup.test.mjs shell/tests/e2e/print.test.mjs \
  shell/tests/e2e/update.test.mjs shell/tests/e2e/crash.test.mjs shell/tests/e2e/package.test.mjs

echo "== lint (clang-tidy on the engine and the shell, ESLint on the front end)"
node scripts/lint.mjs "$RESULTS/lint.xml"

exec node scripts/summarise-tests.mjs "$RESULTS" engine wasm unit e2e shell shell-e2e lint
