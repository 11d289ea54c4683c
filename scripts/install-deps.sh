#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang clang-format clang-tidy libclang-rt-14-dev
  # Qt 6 and its French texts
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n libqt6svg6 qt6-qpa-plugins libgl-dev
  # pictures
  libjpeg62-turbo-dev libwmf-dev libemf2svg-dev fonts-urw-base35 libgif-dev
  # the keyboard's state on X11 (a held key's repeats)
  libxcb1-dev
  # printing; the print-queue suite runs a server of its own with the CUPS filters
  # (pdftopdf, and gziptoany for file devices)
  libcups2-dev cups-client cups-daemon cups-core-drivers cups-filters-core-drivers
  # tests and benchmarks: PDF pages read back, FAT images, real photos, a non-root user
  poppler-utils dosfstools mtools util-linux lomiri-wallpapers mate-backgrounds xauth xvfb
  # FAT card images mounted without kernel support
  fusefat
  # the real-display suite: a window manager, real pointer input, the root window's properties
  openbox xdotool x11-utils
  # the installed desktop entry and metadata checked by the desktop's own validators
  appstream desktop-file-utils
  # conversion benchmark baseline: cjpeg and djpeg
  libjpeg-turbo-progs
  # the desktops' own wallpaper tools and settings, for the wallpaper tests: gsettings with the
  # GNOME, Cinnamon and MATE schemas, xfconf on a private session bus, a JavaScript engine for the
  # Plasma script, xwallpaper and xsetroot on Xvfb (read back through Xlib)
  libglib2.0-bin gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf libxfconf-0-3 dbus-daemon dbus-session-bus-common
  nodejs xwallpaper x11-xserver-utils libx11-dev
  # the pointer's cursor read back during a real drag (XFixes)
  libxfixes-dev
  # LXDE's and LXQt's desktops (pcmanfm, pcmanfm-qt) on Xvfb, and sway headless with the swaybg it starts
  pcmanfm pcmanfm-qt sway swaybg
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
