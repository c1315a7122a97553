# Shared by the end-to-end checks: a private home directory, stub programs
# for the system commands the program calls at start, and X helpers.
# Sourced with the build directory in $1 and the source directory in $2.
set -euo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/parlotek-e2e.XXXXXX)
shots="$build/e2e-shots"
mkdir -p "$shots" "$work/home" "$work/stubs" "$work/program"
trap 'rm -rf "$work"' EXIT

# The program runs from a private program directory (a copy of the binary),
# so a check neither reads a configuration file left by an earlier run nor
# leaves one next to the real binary.
program="$work/program/parlotek"
cp "$build/parlotek" "$program"

# The program asks the kernel log for serial ports through a terminal; here
# the terminal just runs the command, and the kernel log announces one port
# that is no real device (nothing opens it), listed as usable by the group
# dialout.
cat > "$work/stubs/xterm" <<'STUB'
#!/bin/sh
[ "$1" = "-e" ] && shift
exec sh -c "$*"
STUB
printf '#!/bin/sh\necho "[    0.900000] 00:05: ttyS99 at I/O 0x3f8 (irq = 4) is a 16550A"\n' > "$work/stubs/dmesg"
cat > "$work/stubs/ls" <<'STUB'
#!/bin/sh
if [ "$*" = "-l /dev/ttyS99" ]; then
    echo "crw-rw---- 1 root dialout 4, 99 Jan  1 00:00 /dev/ttyS99"
else
    exec /bin/ls "$@"
fi
STUB
printf '#!/bin/sh\necho "$(id -un) dialout"\n' > "$work/stubs/groups"
chmod +x "$work/stubs"/*
export PATH="$work/stubs:$PATH" HOME="$work/home"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a visible window whose title matches; prints its id.
wait_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n1; }
