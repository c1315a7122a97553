#!/usr/bin/env python3
"""A scripted instrument on a pseudo-terminal for the runner's fault checks.

Prints the device path on the first line of standard output, then answers
every query (a command ending in "?", terminated by CR) with the bytes given
by --answer (hexadecimal) followed by CR. With --vanish-after N the device
disappears after the N-th command: the master side is closed, as when a USB
adapter is pulled out, and the script waits to be stopped.
"""
import argparse
import os
import select
import sys
import termios
import time
import tty


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", default="312E35", help="answer bytes in hexadecimal")
    parser.add_argument("--vanish-after", type=int, default=0)
    args = parser.parse_args()
    answer = bytes.fromhex(args.answer) + b"\r"

    master, slave = os.openpty()
    tty.setraw(slave)
    attributes = termios.tcgetattr(slave)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    print(os.ttyname(slave), flush=True)
    os.close(slave)

    received = b""
    commands = 0
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        if not ready:
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            # Nobody has the slave open at the moment: wait for the next open.
            time.sleep(0.01)
            continue
        received += data
        while b"\r" in received:
            command, received = received.split(b"\r", 1)
            command = command.strip(b"\n")
            commands += 1
            if command.endswith(b"?"):
                os.write(master, answer)
            if args.vanish_after and commands >= args.vanish_after:
                os.close(master)
                sys.stdout.write("vanished\n")
                sys.stdout.flush()
                while True:
                    time.sleep(1)


if __name__ == "__main__":
    main()
