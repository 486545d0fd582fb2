#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages, then the
# front end's npm packages exactly as the lock file pins them.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config clang-format clang-tidy
  libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libicu-dev
  emscripten
  chromium xvfb imagemagick poppler-utils fonts-noto-color-emoji
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xdotool python3
  librsvg2-bin
  libcurl4-openssl-dev libsodium-dev minisign openssl
  dpkg-dev desktop-file-utils appstream
  # Benchmark only (bench/layout-vs-dot.mjs): the yardstick of the automatic layout.
  graphviz
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "== installing Debian packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node 20 or later: the front-end tooling refuses older versions.
if ! command -v node >/dev/null || [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "Node.js 20 or later is required (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

if [ ! -d app/node_modules ] || [ app/package-lock.json -nt app/node_modules/.package-lock.json ]; then
  echo "== installing npm packages"
  (cd app && npm ci --no-audit --no-fund)
fi
