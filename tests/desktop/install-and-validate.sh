#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop reads
# from there: the launcher entry, the AppStream file and the icon theme.
# Usage: install-and-validate.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/orvantix-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

cmake --install "$build" --prefix "$prefix" >/dev/null

share=$prefix/share
desktop=$share/applications/orvantix.desktop
metainfo=$share/metainfo/orvantix.metainfo.xml

if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
  entry() { grep -E "^$1=" "$desktop" | head -n1 | cut -d= -f2-; }
  [ "$(entry Exec)" = "orvantix %U" ] || fail "Exec is '$(entry Exec)'"
  [ "$(entry Icon)" = "orvantix" ] || fail "Icon is '$(entry Icon)'"
  [ "$(entry GenericName)" = "Internet TV player" ] || fail "GenericName is '$(entry GenericName)'"
  [ "$(entry Categories)" = "AudioVideo;Video;Player;TV;" ] || fail "Categories are '$(entry Categories)'"
  for type in audio/x-mpegurl application/vnd.apple.mpegurl audio/mpegurl; do
    [[ ";$(entry MimeType)" == *";$type;"* ]] || fail "MimeType lacks $type"
  done
  for key in Keywords Name Comment; do
    [ -n "$(entry "$key")" ] || fail "no $key"
  done
  for lang in de es fr it ru; do
    for key in Name Comment; do
      [ -n "$(entry "$key\\[$lang\\]")" ] || fail "no $key[$lang]"
    done
  done
else
  fail "$desktop was not installed"
fi

if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
  grep -q '<launchable type="desktop-id">orvantix.desktop</launchable>' "$metainfo" \
    || fail "the AppStream file does not launch orvantix.desktop"
  grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no OARS content rating"
  grep -q '<release version=' "$metainfo" || fail "no release"
  # The screenshot names a file of the repository; it must be there.
  shot=$(sed -n 's:.*<image[^>]*>.*/\(resources/desktop/[^<]*\)</image>.*:\1:p' "$metainfo")
  [ -n "$shot" ] && [ -f "$source/$shot" ] || fail "the screenshot '$shot' is not in the repository"
else
  fail "$metainfo was not installed"
fi

# PNG width and height, from the header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

icons=$share/icons/hicolor
[ -s "$icons/scalable/apps/orvantix.svg" ] || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/orvantix.png
  if [ -f "$png" ]; then
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
  else
    fail "no ${size} px icon"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "desktop files installed and valid"
