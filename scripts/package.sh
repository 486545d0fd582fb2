#!/usr/bin/env bash
# Makes what is published for Linux from the built desktop shell (Release):
#   ziridarivo_<version>_amd64.deb            for the system's package manager
#   ziridarivo-<version>-linux-x86_64         the update package: the executable itself
#   ziridarivo-<version>-linux-x86_64.minisig its signature (only with --key)
#   manifest-entry.json                       the manifest's `platforms` entry (only with --key)
#
#   scripts/package.sh [--key SECRET_KEY] [--base-url URL] [--out DIR]
#
# --key is a minisign secret key; the product's own never enters the
# repository. --base-url is where the update package will be published
# (default: the folder of the shell's update manifest). --out defaults to
# build/package.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

KEY=""
BASE_URL="https://mises-a-jour.nordelys.fr/ziridarivo"
OUT="$ROOT/build/package"
while (($#)); do
  case "$1" in
    --key) KEY=$(realpath "${2:?--key needs a path}"); shift 2 ;;
    --base-url) BASE_URL="${2:?--base-url needs an address}"; shift 2 ;;
    --out) OUT=$(realpath -m "${2:?--out needs a folder}"); shift 2 ;;
    *) echo "usage: $0 [--key SECRET_KEY] [--base-url URL] [--out DIR]" >&2; exit 2 ;;
  esac
done
BASE_URL=${BASE_URL%/}

BINARY=build/bin/ziridarivo
CACHE=build/shell/CMakeCache.txt
if [ ! -x "$BINARY" ] || ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$CACHE" 2>/dev/null; then
  echo "No Release build of the desktop shell: run ./ziridarivo build first." >&2
  exit 1
fi
NOTICES=app/dist/THIRD-PARTY-LICENSES.md
[ -s "$NOTICES" ] || { echo "$NOTICES is missing: build the front end first." >&2; exit 1; }

# The identity is the shell's own: one place to change it.
config_value() { sed -n "s/^ *config\.$1 = \"\(.*\)\";$/\1/p" shell/core/app_config.cpp; }
VERSION=$(config_value version)
ID=$(config_value identifier)
[ -n "$VERSION" ] && [ -n "$ID" ] || { echo "Cannot read the version and identifier from shell/core/app_config.cpp." >&2; exit 1; }
# The release date is the commit's, so that the same commit packages the same way.
DATE=$(git log -1 --format=%cs 2>/dev/null || date -u +%F)

UPDATE_NAME="ziridarivo-$VERSION-linux-x86_64"
DEB_NAME="ziridarivo_${VERSION}_amd64.deb"
mkdir -p "$OUT"
WORK="$OUT/.work"
rm -rf "$WORK" "$OUT/$DEB_NAME" "$OUT/$UPDATE_NAME" "$OUT/$UPDATE_NAME.minisig" "$OUT/manifest-entry.json"
# Laid out as a source package would be: dpkg-shlibdeps looks for one around the files.
STAGE="$WORK/debian/ziridarivo"
trap 'rm -rf "$WORK"' EXIT
umask 022

echo "== files of the package"
install -D -m 0755 "$BINARY" "$STAGE/usr/bin/ziridarivo"
strip --strip-unneeded "$STAGE/usr/bin/ziridarivo"
fill() { sed -e "s|@ID@|$ID|g" -e "s|@VERSION@|$VERSION|g" -e "s|@DATE@|$DATE|g" "$1"; }
install -d "$STAGE/usr/share/applications" "$STAGE/usr/share/metainfo" "$STAGE/usr/share/doc/ziridarivo"
fill shell/packaging/desktop.in >"$STAGE/usr/share/applications/$ID.desktop"
fill shell/packaging/metainfo.xml.in >"$STAGE/usr/share/metainfo/$ID.metainfo.xml"
install -m 0644 "$NOTICES" "$STAGE/usr/share/doc/ziridarivo/THIRD-PARTY-LICENSES.md"
install -m 0644 shell/packaging/copyright "$STAGE/usr/share/doc/ziridarivo/copyright"
# The brand mark drawn at each size the desktops look for (rsvg-convert, as the web icons).
MARK=app/public/icons/icon.svg
for size in 16 32 48 64 128 256 512; do
  dir="$STAGE/usr/share/icons/hicolor/${size}x${size}/apps"
  install -d "$dir"
  rsvg-convert -w "$size" -h "$size" "$MARK" -o "$dir/$ID.png"
  chmod 0644 "$dir/$ID.png"
done
install -D -m 0644 "$MARK" "$STAGE/usr/share/icons/hicolor/scalable/apps/$ID.svg"

echo "== control file"
# The libraries the executable really links decide the dependencies, with the
# lowest versions their symbols need.
install -d "$STAGE/DEBIAN"
printf 'Source: ziridarivo\n\nPackage: ziridarivo\nArchitecture: amd64\n' >"$WORK/debian/control"
DEPENDS=$(cd "$WORK" && dpkg-shlibdeps -O "debian/ziridarivo/usr/bin/ziridarivo" | sed -n 's/^shlibs:Depends=//p')
[ -n "$DEPENDS" ] || { echo "dpkg-shlibdeps found no dependencies." >&2; exit 1; }
SIZE=$(du -sk --apparent-size --exclude=DEBIAN "$STAGE" | cut -f1)
cat >"$STAGE/DEBIAN/control" <<EOF
Package: ziridarivo
Version: $VERSION
Architecture: amd64
Maintainer: Nordelys <support@nordelys.example>
Installed-Size: $SIZE
Depends: $DEPENDS
Section: science
Priority: optional
Homepage: https://nordelys.example
Description: clinical genogram editor, everything stays on this device
 Ziridarivo lets clinicians draw, annotate, analyse and print genograms over
 several generations, in the standard notation. Records are kept in a local
 database encrypted under the user's password and leave the device only as
 files the user writes. The only network request is the update check, on the
 user's click.
EOF

echo "== $DEB_NAME"
dpkg-deb --build --root-owner-group "$STAGE" "$OUT/$DEB_NAME" >/dev/null

echo "== $UPDATE_NAME"
# The very executable the .deb installs: an update replaces it in place.
install -m 0755 "$STAGE/usr/bin/ziridarivo" "$OUT/$UPDATE_NAME"
if [ -z "$KEY" ]; then
  echo "No --key given: the update package is not signed, and no manifest entry is written."
else
  # The trusted comment is covered by the signature: the updater reads the version from it.
  minisign -S -s "$KEY" -m "$OUT/$UPDATE_NAME" -x "$OUT/$UPDATE_NAME.minisig" -t "version=$VERSION" >/dev/null
  node -e '
    const [signature, url, out] = process.argv.slice(1);
    const text = require("node:fs").readFileSync(signature, "utf8");
    require("node:fs").writeFileSync(out, JSON.stringify({ "linux-x86_64": { url, signature: text } }, null, 2) + "\n");
  ' "$OUT/$UPDATE_NAME.minisig" "$BASE_URL/$UPDATE_NAME" "$OUT/manifest-entry.json"
  echo "Signed: $UPDATE_NAME.minisig and manifest-entry.json"
fi
echo "Written in $OUT"
