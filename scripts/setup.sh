#!/usr/bin/env bash
# Installs every Debian package that building, testing and running need.
# Idempotent: only missing packages are installed, and the package lists are
# refreshed first only when something is missing.
#
# The Firebird server package is there for the tests, which start servers of
# their own; the system service it starts is stopped and switched off right
# after its installation, so nothing listens on port 3050 unless a user sets a
# server up.
#
# LibreOffice Calc is the office suite that spreadsheets go through, and
# libreoffice-dev its SDK (cppumaker and the UNO headers); libreoffice-writer
# turns exported reports into text documents; xdg-utils hands
# mail to the user's mail program; bsdtar of libarchive-tools unpacks the
# .zip and .rar archives of support packages; liblua5.4-dev is the baseline
# that the script engine's benchmark measures itself against. libzint-dev
# draws report barcodes; poppler-utils reads exported PDFs back in the report
# tests, and the Liberation and DejaVu faces make report text render alike.
# dbus-daemon gives the automation tests a session bus of their own. lld is
# the linker, several times faster than binutils' ld on the test programs.
# clang 14 and its clang-check are the compiler of the fuzz configuration and
# the check that every source still compiles with it (scripts/clang_check.sh).
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  zlib1g-dev libjpeg62-turbo-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev libmuparser-dev
  libreoffice-calc libreoffice-writer libreoffice-dev xdg-utils
  libarchive-tools qt6-translations-l10n
  liblua5.4-dev libminiupnpc-dev
  libzint-dev libtiff-dev poppler-utils fonts-liberation2 fonts-dejavu-core
  clang-14 clang-tools-14
  dbus-daemon
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# Stops the Firebird service and keeps it from starting at boot, with systemd
# when it runs, else with the init script; a missing service is no error.
stop_firebird_service() {
  local unit=firebird3.0
  if [ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1; then
    $SUDO systemctl disable --now "$unit" >/dev/null 2>&1 || true
    return
  fi
  if command -v service >/dev/null 2>&1; then
    $SUDO service "$unit" stop >/dev/null 2>&1 || true
  elif [ -x "/etc/init.d/$unit" ]; then
    $SUDO "/etc/init.d/$unit" stop >/dev/null 2>&1 || true
  fi
  if command -v systemctl >/dev/null 2>&1; then
    $SUDO systemctl disable "$unit" >/dev/null 2>&1 || true
  fi
  if command -v update-rc.d >/dev/null 2>&1; then
    $SUDO update-rc.d "$unit" disable >/dev/null 2>&1 || true
  fi
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

for pkg in "${missing[@]}"; do
  if [ "$pkg" = firebird3.0-server ]; then
    stop_firebird_service
  fi
done
