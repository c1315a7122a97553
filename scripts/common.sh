# Shared by build-and-run and build-and-test: installs the Debian packages that
# are missing, then configures and builds Parlotek into build/.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${PARLOTEK_BUILD_DIR:-$top/build}"

build_packages=(cmake ninja-build g++ pkg-config libgtk2.0-dev libpng-dev zlib1g-dev
                googletest libgtest-dev fonts-dejavu-core fonts-freefont-ttf weasyprint libxlsxwriter-dev)
test_packages=(xvfb xauth xdotool imagemagick x11-apps xterm socat locales python3 python3-openpyxl
               dpkg-dev file lintian desktop-file-utils appstream shared-mime-info poppler-utils man-db ser2net)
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
    # ser2net comes with a system service whose default configuration opens
    # the machine's serial ports; the tests start servers of their own. The
    # service must not start when the package is installed, and stays off.
    local policy=/usr/sbin/policy-rc.d made_policy=0
    if [[ " ${missing[*]} " == *" ser2net "* && ! -e $policy ]]; then
        printf '#!/bin/sh\n# no service starts while Parlotek installs its test packages\nexit 101\n' |
            "${sudo[@]}" tee "$policy" >/dev/null
        "${sudo[@]}" chmod 755 "$policy"
        made_policy=1
    fi
    local status=0
    "${sudo[@]}" apt-get update -qq || status=$?
    ((status)) || DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" || status=$?
    ((made_policy)) && "${sudo[@]}" rm -f "$policy"
    if [[ " ${missing[*]} " == *" ser2net "* ]]; then
        disable_service ser2net
    fi
    return $status
}

# Keeps a system service from starting at boot, and stops it where a service
# manager runs.
disable_service() {
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    if command -v systemctl >/dev/null; then
        "${sudo[@]}" systemctl disable "$1.service" >/dev/null 2>&1 || true
        if [ -d /run/systemd/system ]; then
            "${sudo[@]}" systemctl stop "$1.service" >/dev/null 2>&1 || true
        fi
    fi
    if command -v update-rc.d >/dev/null && [ -e "/etc/init.d/$1" ]; then
        "${sudo[@]}" update-rc.d "$1" disable >/dev/null 2>&1 || true
    fi
}

build_parlotek() {
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build"
}
