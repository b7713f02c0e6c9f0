#!/usr/bin/env python3
"""The flood with the channel logged, beside the same flood unlogged, from one run.

usage: flood_logged.py HARNESS_DIR [-n N] [-m M] [--runs R]

Uses the shared harness (flood.py: the fake server, the flood lines; kivo.sh: the client in
a fresh data folder, binary from KIVO_BIN). Runs alternate: logging off, logging on (LOGGING
Enable and Channel in Kivo.ini). A logged run kills the client with SIGKILL as soon as the
PONG for the flood's PING has arrived, and then checks that the channel's log file holds
every flood line, in order: whatever the client had not handed to the system by then would
be missing. Prints one line per run and the medians of both, and exits non-zero when a log
file misses a line.
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import sys
import tempfile
import time

LOG_INI = "[LOGGING]\nEnable=1\nChannel=1"


def expected_texts(burst, n):
    """The message text of every flood line, as the channel window shows it at a line's end."""
    texts = []
    for raw in burst.split(b"\r\n")[:n]:
        text = raw.split(b" :", 1)[1]
        if text.startswith(b"\x01ACTION ") and text.endswith(b"\x01"):
            text = text[len(b"\x01ACTION "):-1]
        texts.append(text)
    return texts


def missing_lines(log_path, texts):
    """0 when the log holds every one of `texts` in order (each at a line's end); else how many
    are missing from the first missing one on."""
    try:
        with open(log_path, "rb") as f:
            lines = f.read().split(b"\r\n")
    except OSError:
        return len(texts)
    j = 0
    for line in lines:
        if j < len(texts) and line.endswith(texts[j]):
            j += 1
    return len(texts) - j


def one_run(flood, args, lsock, run, burst, members, texts, logged, base_ini):
    workdir = tempfile.mkdtemp(prefix="flood-logged-")
    env_ini = base_ini + ("\n" + LOG_INI if logged else "")
    os.environ["KIVO_INI"] = env_ini
    client = os.path.join(args.harness, "kivo.sh") + " {port} {chan} {dir}"
    proc = flood.start_client(client, lsock.getsockname()[1], args.chan, workdir,
                              os.path.join(workdir, "client.log"))
    conn = None
    try:
        lsock.settimeout(60)
        conn, _ = lsock.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
        sess = flood.Session(conn, args.chan, members)
        if not sess.joined.wait(60):
            raise RuntimeError("client did not join %s" % args.chan)
        sync = "sync-%d-%d-%d" % (os.getpid(), run, logged)
        sess.send(f"PING :{sync}\r\n".encode())
        if sess.wait_pong(sync, 60) is None:
            raise RuntimeError("no PONG to the sync PING")
        time.sleep(1.0)
        token = "done-%d-%d-%d" % (os.getpid(), run, logged)
        t0 = time.perf_counter()
        sess.send_burst(burst + f"PING :{token}\r\n".encode())
        t1 = sess.wait_pong(token, 300)
        if t1 is None:
            raise RuntimeError("no PONG :%s" % token)
        missing = None
        if logged:
            os.killpg(proc.pid, signal.SIGKILL)  # nothing gets a chance to flush
            proc.wait(timeout=10)
            log = os.path.join(workdir, "appdata", "Kivo", "logfiles", args.chan + ".log")
            missing = missing_lines(log, texts)
        return t1 - t0, missing
    finally:
        if conn is not None:
            conn.close()
        flood.stop_client(proc)
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("harness")
    ap.add_argument("-n", type=int, default=200000)
    ap.add_argument("-m", type=int, default=500)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--chan", default="#flood")
    args = ap.parse_args()
    sys.path.insert(0, args.harness)
    import flood  # the shared harness

    members, burst = flood.flood_lines(args.n, args.m, args.chan)
    texts = expected_texts(burst, args.n)
    base_ini = os.environ.get("KIVO_INI", "")
    lsock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    lsock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    lsock.bind(("127.0.0.1", 0))
    lsock.listen(4)
    secs = {False: [], True: []}
    failed = False
    try:
        for run in range(1, args.runs + 1):
            for logged in (False, True):
                label = "logging-on" if logged else "logging-off"
                try:
                    s, missing = one_run(flood, args, lsock, run, burst, members, texts, logged, base_ini)
                except (RuntimeError, OSError) as e:
                    print(f"flood label={label} run={run} FAILED: {e}", flush=True)
                    failed = True
                    continue
                secs[logged].append(s)
                extra = ""
                if logged:
                    extra = f" killed=SIGKILL log_missing={missing}"
                    failed |= missing != 0
                print(f"flood label={label} n={args.n} run={run} secs={s:.3f} lines_per_s={args.n / s:.0f}{extra}",
                      flush=True)
    finally:
        lsock.close()
    parts = []
    for logged in (False, True):
        if secs[logged]:
            med = statistics.median(secs[logged])
            parts.append(f"{'on' if logged else 'off'}={args.n / med:.0f}")
    print(f"flood logging n={args.n} median lines_per_s: " + " ".join(parts) +
          (" LOG CHECK FAILED" if failed else " log complete after SIGKILL"), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
