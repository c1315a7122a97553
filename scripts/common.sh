# Shared by build-and-run and build-and-test: installs the Debian packages that
# are missing, then configures and builds Parlotek into build/.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PARLOTEK_BUILD_DIR:-$top/build}"

build_packages=(cmake ninja-build g++ pkg-config libgtk2.0-dev libpng-dev zlib1g-dev
                googletest libgtest-dev fonts-dejavu-core fonts-freefont-ttf weasyprint libxlsxwriter-dev)
test_packages=(xvfb xauth xdotool imagemagick x11-apps xterm socat locales python3 python3-openpyxl
               dpkg-dev file lintian desktop-file-utils appstream shared-mime-info poppler-utils man-db)
# The fuzz targets and the sanitizer build (scripts/fuzz-and-sanitize).
check_packages=(clang-16 libclang-rt-16-dev llvm-16)

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_parlotek() {
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build"
}
