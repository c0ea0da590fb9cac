#!/usr/bin/env bash
# Installs the Debian packages Quillory needs to build and test (as root).
# Packages already present are skipped, so this is quick on a set-up machine.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libpng-dev libjpeg-dev libgif-dev zlib1g-dev
  # an independent PackBits decoder for the MW140 tests
  libtiff-dev
  clang libclang-rt-14-dev
  # barcodes drawn by the renderer, read back by the tests
  libzint-dev zbar-tools libzbar-dev
  # the automation server's Python host
  pybind11-dev python3-dev
  # the conversion link and server
  libssl-dev libsqlite3-dev libpoppler-cpp-dev poppler-utils antiword
  # spreadsheets: orcus reads them, expat checks their XML first
  liborcus-dev libexpat1-dev
  # the CUPS filter, backend and PPDs, and the tests' real scheduler
  libcups2-dev libcupsimage2-dev cups cups-client cups-bsd cups-filters ghostscript
  # file types by content, Unicode line breaking
  libmagic-dev libicu-dev
  # the benchmark that times quillory beside Ghostscript turns text into PostScript with enscript
  enscript
  # the office application and the printer set-up program, tested under Xvfb
  qt6-base-dev qt6-base-dev-tools xvfb xauth imagemagick adwaita-icon-theme
  # the end-to-end tests type into the real programs under Xvfb
  xdotool
  # mail stores: messages read with GMime, IMAP through libcurl; the tests' real IMAP server
  libgmime-3.0-dev libcurl4-openssl-dev dovecot-imapd
  # the shared user store and the tests' real database server
  libpq-dev postgresql
  # the Python package and its checks
  python3-pytest python3-pyflakes python3-pil mypy
  # Debian packages
  dpkg-dev debhelper lintian fakeroot
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-packages: run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
