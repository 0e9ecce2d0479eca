#!/usr/bin/env bash
# Installs the Debian packages the game needs that are missing (apt-get update once, then install).
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  clang libc++-dev libc++abi-dev libclang-rt-dev  # libclang-rt: libFuzzer and the sanitizers for clang
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libasound2-dev
  libsqlite3-dev nlohmann-json3-dev
  libcurl4-openssl-dev libtomlplusplus-dev  # the feedback mail (SMTP over TLS) and settings.toml
  python3-aiosmtpd openssl  # the mail test's local SMTP server and its throw-away certificate
  libcpp-httplib-dev  # the connectivity check's test page
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji
  nodejs npm
  xvfb xauth libnotify-bin
  xdotool x11-utils xfonts-base  # the window tests; SDL's X11 message box needs the core fonts
)
missing=()
for p in "${packages[@]}"; do
  # Some nodejs builds bundle npm (and conflict with the separate package).
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
