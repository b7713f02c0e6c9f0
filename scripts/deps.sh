#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing.
# The one list of packages lives here; run.sh, test.sh and bench.sh call this script.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-5compat-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  ngircd inspircd openssl
  # The services InspIRCd hands SASL logins to, linked on loopback by the login tests.
  atheme-services
  # Proxies the proxy tests start on loopback: SOCKS 5, SOCKS 4/5, HTTP CONNECT.
  microsocks dante-server tinyproxy
  # DCC peers the DCC tests run inside a loopback-only network namespace (WeeChat driven
  # through the FIFO of its plug-ins), and a raw socket tool.
  irssi weechat-headless weechat-plugins socat
  libqscintilla2-qt6-dev
  # The reference interpreters of the script benchmarks (bench/script/run_script_bench.sh).
  lua5.4 luajit
  libsdl2-dev libsndfile1-dev libtag1-dev libkissfft-dev
  fonts-dejavu-core
  # Script and emoji coverage for the text box tests: Arabic, Hebrew, Devanagari, Thai (Noto
  # core), colour emoji, and CJK (Droid Sans Fallback, a far smaller CJK face than Noto CJK).
  fonts-noto-core fonts-noto-color-emoji fonts-droid-fallback
  clang clang-format-14 libclang-rt-14-dev
  # A virtual X server for first-start runs and window grabs of the real program: xwd
  # (x11-apps) grabs the screen, xdotool types and clicks.
  xvfb xauth x11-utils x11-apps xdotool
)
# Only for the benchmarks (./bench.sh runs `deps.sh --bench`): the other clients the end-to-end
# comparison measures beside ours (irssi and WeeChat are above, for the tests).
BENCH_PACKAGES=(hexchat)
[ "${1:-}" = --bench ] && PACKAGES+=("${BENCH_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# several builds may install at once: wait for the package lock instead of failing
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
