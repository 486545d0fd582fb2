#!/usr/bin/env bash
# Runs the built application. Without a desktop shell build or a display, the
# web application is served on the loopback address.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/ziridarivo ]; then
  exec build/bin/ziridarivo
fi
PORT="${ZIRIDARIVO_PORT:-4173}"
echo "Ziridarivo is served at http://127.0.0.1:${PORT}/ (Ctrl+C to stop)"
cd app && exec npx vite preview --host 127.0.0.1 --port "$PORT" --strictPort --logLevel warn
