#!/usr/bin/env bash
# The Debian package: it builds with its dependencies, lintian reports no
# errors, the desktop entry, AppStream data and file types validate, and the
# package holds exactly the tree that `cmake --install` makes.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/parlotek-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > cpack.log 2>&1) ||
    fail "cpack: $(cat "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")/\1/p' "$build/CPackConfig.cmake")
deb="$work/out/parlotek_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"

dpkg-deb -f "$deb" Depends | grep -q 'libgtk2.0-0' || fail "Depends lacks GTK+ 2: $(dpkg-deb -f "$deb" Depends)"
lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
if grep -q '^E:' "$work/lintian.txt"; then fail "lintian errors:"$'\n'"$(grep '^E:' "$work/lintian.txt")"; fi

dpkg-deb -x "$deb" "$work/deb"
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr --strip > /dev/null
diff -r --no-dereference "$work/installed" "$work/deb" > "$work/diff.txt" ||
    fail "package and install tree differ:"$'\n'"$(cat "$work/diff.txt")"

share="$work/deb/usr/share"
desktop-file-validate "$share"/applications/*.desktop || fail "desktop-file-validate"
grep -q '^Exec=parlotek %f$' "$share"/applications/*.desktop || fail "Exec without %f"
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml > "$work/appstream.txt" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream.txt")"
grep -q "release version=\"$version\"" "$share"/metainfo/*.metainfo.xml || fail "metainfo lacks release $version"
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/de.parlotek.Parlotek.png"
    identify -format '%wx%h' "$png" | grep -qx "${size}x${size}" || fail "$png is not ${size}x${size}"
done
# The file types: a file manager maps the three extensions to Parlotek.
mkdir -p "$work/mime/packages"
cp "$share"/mime/packages/*.xml "$work/mime/packages/"
update-mime-database "$work/mime" > /dev/null 2>&1
for ext in cml:commands run:program set:settings; do
    grep -q "^application/x-parlotek-${ext#*:}:\*\.${ext%%:*}$" "$work/mime/globs" ||
        fail "*.${ext%%:*} is not mapped"
    grep -q "application/x-parlotek-${ext#*:};" "$share"/applications/*.desktop || fail "desktop entry lacks ${ext#*:}"
done
echo "ok: $(basename "$deb"), lintian: $(grep -c '^W:' "$work/lintian.txt" || true) warnings, no errors"
