#!/usr/bin/env bash
# Installs the Debian packages of the groups named as arguments:
#   run   building and running the program (the default);
#   test  everything the test command needs besides: the checkers, the suites' tools and
#         desktops, the benchmarks' baseline and the package checker. It includes run.
# Safe to run again: apt skips what is already there.
set -euo pipefail

run=(
  # build
  build-essential cmake ninja-build pkg-config
  # the Debian package: cpack reads the program's libraries with file and dpkg-shlibdeps
  file
  # Qt 6 and its French texts
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n libgl-dev
  # pictures
  libjpeg62-turbo-dev libwmf-dev libemf2svg-dev fonts-urw-base35 libgif-dev
  # HEIC, HEIF and AVIF (libheif, which brings its HEVC and AV1 decoders, libde265 and dav1d),
  # JPEG XL (libjxl), TIFF (libtiff), WebP (libwebp with its container library libwebpdemux), and
  # Qt's own WebP reader for animations (PNG is built into Qt). Never pinned: these libraries get
  # Debian's security fixes.
  libheif-dev libjxl-dev libtiff-dev libwebp-dev qt6-image-formats-plugins
  # animated PNG: FFmpeg's APNG demuxer and decoder (Debian's libpng carries no APNG support)
  libavformat-dev libavcodec-dev libswscale-dev
  # zlib: PNG rows compressed a band at a time (the wallpaper's copy)
  zlib1g-dev
  # libwmf links expat (its pkg-config file says so) without its package depending on the headers
  libexpat1-dev
  # the keyboard's state on X11 (a held key's repeats)
  libxcb1-dev
  # Qt's Wayland platform: the program as a native client of a Wayland session
  qt6-wayland
  # printing
  libcups2-dev
  # the desktop's Trash (GIO)
  libglib2.0-dev
)

test=(
  # the house checks, the sanitizer build's leak checker, the fuzz targets, a compiler cache
  clang clang-format clang-tidy libclang-rt-14-dev ccache
  # the print-queue suite runs a server of its own with the CUPS filters (pdftopdf, and
  # gziptoany for file devices)
  cups-client cups-daemon cups-core-drivers cups-filters-core-drivers
  # printed pages read back, FAT card images (mounted without kernel support), a non-root user
  poppler-utils dosfstools mtools fusefat util-linux xauth xvfb
  # the delaying FUSE passthrough of the slow-volume tests and benchmarks (tests/support/slowfolder)
  libfuse3-dev fuse3
  # the real-display suite: a window manager, real pointer input, the root window's properties
  openbox xdotool x11-utils libx11-dev
  # the pointer's cursor read back during a real drag (XFixes); the window's repaints seen from
  # another process while a job runs (XDamage)
  libxfixes-dev libxdamage-dev
  # the installed desktop entry and metadata checked by the desktop's own validators, and the
  # Debian package by lintian
  appstream desktop-file-utils lintian
  # conversion benchmark baseline: cjpeg and djpeg
  libjpeg-turbo-progs
  # what a JPEG saved from a photo kept of its EXIF block and colour profile, read back
  libimage-exiftool-perl
  # the loader's suites and the fuzz seeds make HEIC and AVIF (heif-enc), JPEG XL (cjxl) and
  # WebP (cwebp) pictures with the real encoders
  libheif-examples libjxl-tools webp
  # lays out the HEIC grids of tiles that phones store (tests/support/heic_grid.py)
  python3
  # the desktops' own wallpaper tools and settings, for the wallpaper tests: gsettings with the
  # GNOME, Cinnamon and MATE schemas, xfconf on a private session bus, a JavaScript engine for the
  # Plasma script, xwallpaper and xsetroot on Xvfb (read back through Xlib)
  libglib2.0-bin gsettings-desktop-schemas cinnamon-desktop-data mate-desktop-common xfconf libxfconf-0-3
  dbus-daemon dbus-session-bus-common nodejs xwallpaper x11-xserver-utils
  # LXDE's and LXQt's desktops (pcmanfm, pcmanfm-qt) on Xvfb, and sway headless with the swaybg it starts
  pcmanfm pcmanfm-qt sway swaybg
  # the Wayland suite: keys typed through the virtual keyboard protocol, and the Wayland client
  # library of its virtual mouse and keyboard (a headless seat has none of its own)
  wtype libwayland-dev
)

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(run)
packages=()
for group in "${groups[@]}"; do
  case $group in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${run[@]}" "${test[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (run, test)" >&2; exit 2 ;;
  esac
done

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
