#!/usr/bin/env bash
# parlotek-run through network serial servers: ser2net on 127.0.0.1 with
# parlotek-sim's pseudo-terminal as its device. The same program gives the
# same protocol through rfc2217:// and tcp:// as through the device itself;
# servers that refuse, stay silent or go away end the run with a message.
source "$(dirname "$0")/common.bash"

ser2net_bin=$(command -v ser2net || echo /usr/sbin/ser2net)
if [ ! -x "$ser2net_bin" ]; then
    echo "skipped: ser2net is not installed (scripts/build-and-test installs it)"
    exit 0
fi

run="$build/parlotek-run"
# The instrument's settings with waits long enough for the extra hop through
# the server, also on a busy machine: answers must not slip into the next read.
settings="$work/Parlotek-SIM-net.set"
sed -e 's/^DELAYLONG=.*/DELAYLONG=300/' -e 's/^DELAYERR=.*/DELAYERR=150/' \
    "$source_dir/data/Devices/Parlotek-SIM.set" > "$settings"
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { # a port on 127.0.0.1 where nothing listens
    local p
    while :; do
        p=$((20000 + RANDOM % 40000))
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
}
wait_listening() { # port
    local _
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
# start_ser2net NAME ACCEPTER DEVICE: starts a server, its pid in $server_pid.
start_ser2net() {
    local port=$(free_port)
    printf 'connection: &%s\n  accepter: %s,127.0.0.1,%s\n  connector: serialdev,%s,9600n81,local\n' \
        "$1" "$2" "$port" "$3" > "$work/$1.yaml"
    "$ser2net_bin" -n -u -c "$work/$1.yaml" -P "$work/$1.pid" 2> /dev/null &
    server_pid=$!
    pids+=("$server_pid")
    wait_listening "$port" || fail "ser2net ($1) does not listen on $port"
    server_port=$port
}
expect_status() { # expected actual what
    [ "$2" -eq "$1" ] || fail "$3: exit status $2, expected $1"
}

"$build/parlotek-sim" --log="$work/received.log" > "$work/sim.out" 2> "$work/sim.err" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/sim.out" ] && break; sleep 0.1; done
device=$(head -n1 "$work/sim.out")
[ -e "$device" ] || fail "parlotek-sim gave no device"

start_ser2net telnet "telnet(rfc2217),tcp" "$device"
rfc_port=$server_port
rfc_pid=$server_pid
start_ser2net raw tcp "$device"
raw_port=$server_port

# ---- the same protocol three ways -----------------------------------------
printf '0\t*RST\t10\t\n1\t*IDN?\t10\t\n5\tLoop <i>,<i>,<i>\t10\t1;3;1\n0\tVOLT <f>\t10\t#LI\n1\tVOLT?\t10\t\n6\tLoopEnd\t10\t\n0\tFOO:BAR\t10\t\n' \
    > "$work/list.run"
run_via() { # name port
    : > "$work/received.log"
    set +e
    "$run" --port "$2" --settings "$settings" --log "$work/$1.log" "$work/list.run" > "$work/$1.out" 2> "$work/$1.err"
    local status=$?
    set -e
    expect_status 0 $status "run through $2"
    # the instrument keeps writing at its offset after the log was emptied
    tr -d '\000' < "$work/received.log" > "$work/$1.received"
}
run_via pty "$device"
run_via rfc2217 "rfc2217://127.0.0.1:$rfc_port"
run_via tcp "tcp://127.0.0.1:$raw_port"
grep -q "Parlotek,SIM-1" "$work/pty.out" || fail "the direct run did not ask the identity"
for name in rfc2217 tcp; do
    diff -u "$work/pty.out" "$work/$name.out" || fail "$name gives another protocol than the device itself"
    diff -u "$work/pty.received" "$work/$name.received" || fail "the instrument received other commands through $name"
done

# ---- faults ---------------------------------------------------------------
nobody=$(free_port)
start=$(date +%s%N)
set +e
"$run" --port "rfc2217://127.0.0.1:$nobody" "$work/list.run" > /dev/null 2> "$work/refused.err"
status=$?
set -e
took=$(( ($(date +%s%N) - start) / 1000000 ))
expect_status 3 $status "nothing listening"
grep -q "abgelehnt" "$work/refused.err" || fail "no message for a port where nothing listens: $(cat "$work/refused.err")"
[ "$took" -lt 2000 ] || fail "nothing listening took $took ms to report"

# A server that accepts and never says a word.
silent=$(free_port)
# (Each connection gets a process that swallows what arrives and ends with it.)
socat "TCP-LISTEN:$silent,bind=127.0.0.1,reuseaddr,fork" "SYSTEM:cat > /dev/null" &
pids+=($!)
wait_listening "$silent" || fail "the silent server does not listen"
set +e
timeout 20 "$run" --port "rfc2217://127.0.0.1:$silent" "$work/list.run" > /dev/null 2> "$work/silent.err"
status=$?
set -e
expect_status 3 $status "silent server"
grep -q "antwortet nicht" "$work/silent.err" || fail "no message for a silent server: $(cat "$work/silent.err")"

# The server goes away in the middle of a run: the run stops with the
# message, the protocol keeps the rows so far, the exit status is 2.
printf '5\tLoop <i>,<i>,<i>\t10\t1;100;1\n1\tMEAS:VOLT:DC?\t50\t\n6\tLoopEnd\t10\t\n' > "$work/long.run"
"$run" --port "rfc2217://127.0.0.1:$rfc_port" --settings "$settings" --log "$work/long.log" "$work/long.run" \
    > "$work/long.out" 2> "$work/long.err" &
runner=$!
sleep 3
kill "$rfc_pid"
set +e
timeout 20 tail --pid="$runner" -f /dev/null
wait "$runner"
status=$?
set -e
expect_status 2 $status "server stopped mid-run"
grep -q "127.0.0.1:$rfc_port wurde unterbrochen" "$work/long.err" || fail "no message about the lost connection: $(cat "$work/long.err")"
rows=$(grep -c "^Return:" "$work/long.log" || true)
[ "$rows" -ge 3 ] || fail "the protocol lost its rows ($rows answers)"
echo "ok: rfc2217:// and tcp:// like the device itself; refused, silent and lost servers"
