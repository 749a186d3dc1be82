#!/usr/bin/env python3
"""Start-up time of the terminal program to its first drawn screen.

Runs `fennick --audio none` on a fresh 100 x 30 pseudo-terminal (TERM=xterm-256color) and
takes the time from just before exec to the arrival of the first drawn screen: the output
holding the clear-screen and at least 1 KB of the title screen's first full draw. Prints the median of several runs, then quits the program with a key and
Ctrl-Q, y.

    bench/terminal/startup_time.py BUILD/fennick [RUNS]
"""
import fcntl, os, pty, select, statistics, struct, sys, termios, time

def one_run(binary):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        os.execve(binary, [binary, "--audio", "none"], env)
    received = b""
    drawn = None
    while drawn is None and time.monotonic() - start < 10:
        r, _, _ = select.select([fd], [], [], 0.5)
        if r:
            received += os.read(fd, 65536)
            if b"\x1b[2J" in received and len(received) >= 1024:
                drawn = time.monotonic() - start
    for keys in (b"\r", b"\x11", b"y"):
        os.write(fd, keys)
        time.sleep(0.05)
    try:
        while select.select([fd], [], [], 1)[0] and os.read(fd, 65536):
            pass
    except OSError:
        pass
    os.waitpid(pid, 0)
    return drawn

binary = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
times = [one_run(binary) for _ in range(runs)]
ms = [t * 1000 for t in times if t is not None]
print("first screen after exec: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)"
      % (statistics.median(ms), min(ms), max(ms), len(ms)))
