#!/usr/bin/env python3
"""Every figure of the client beside its reference, measured in one run, printed as ratios.

usage: bench/app/compare.py BUILD_DIR [--rounds R] [--before LABEL=KIVO_BINARY ...]
                            [--skip flood,names,start] [--n N] [--k K]
(from the project's root; BUILD_DIR is an optimised build holding kivo and
bench/app/app_bare_window). The machine is shared: every figure is measured in R interleaved
rounds (each round runs every client once, in a rotating order), and each ratio is taken within
a round, then the median of the rounds is printed.

- flood: the shared harness (KIVO_BENCH_HARNESS, default ../shared/bench) writes N channel lines;
  the client (channel window open, offscreen) answers the PING behind them. Beside it minimal.py
  (the harness's yardstick), HexChat (on a virtual X server), irssi and WeeChat. The client also
  reports the worst lateness of a 10 ms timer during the flood.
- names: a K-member NAMES burst into a channel the client is put in (window shown, nick list
  filled), beside irssi, HexChat and WeeChat; the client's own baseline is the same run with a
  one-member channel, so the bytes per member are (peak after K - peak after 1) / K.
- start: start to main window shown, and the peak resident memory, beside the bare
  QMainWindow + QMdiArea program; headless start beside a bare QCoreApplication.
Extra client binaries (--before old=/path/to/kivo) are measured beside, with the same references.
A reference whose join takes more than 10 s (HexChat's nick list takes minutes for 50,000) is
measured in the first round only, and that figure stands beside every round.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def parse_line(out):
    for line in out.splitlines():
        if "run=1 " in line and "FAILED" not in line:
            vals = dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
            return {"secs": float(vals["secs"]), "hwm_kb": int(vals["vmhwm_kb"])}
    return None


def harness_run(harness, mode, client, label, n, k, env, timeout):
    cmd = [sys.executable, os.path.join(harness, "flood.py"), "--mode", mode, "-n", str(n), "-m", "500",
           "-k", str(k), "--runs", "1", "--label", label, "--client", client, "--timeout", str(timeout)]
    try:
        res = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=timeout + 120)
    except subprocess.TimeoutExpired:
        return None
    return parse_line(res.stdout)


def start_once(program, args, env, until_shown):
    t0 = time.perf_counter()
    proc = subprocess.Popen([program] + args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    secs = None
    text = b""
    while True:
        chunk = proc.stdout.read1(4096) if hasattr(proc.stdout, "read1") else proc.stdout.read(4096)
        if not chunk:
            break
        text += chunk
        if until_shown and secs is None and b"shown" in text:
            secs = time.perf_counter() - t0
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0
    if not until_shown:
        secs = time.perf_counter() - t0
    ok = os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0 and secs is not None
    return (secs, usage.ru_maxrss) if ok else None


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(v, form):
    return "n/a" if v is None else format(v, form)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--before", action="append", default=[], help="LABEL=KIVO_BINARY, measured beside")
    ap.add_argument("--skip", default="")
    ap.add_argument("--n", type=int, default=200000)
    ap.add_argument("--k", type=int, default=50000)
    ap.add_argument("--starts", type=int, default=5, help="starts of each program in a round")
    args = ap.parse_args()
    skip = set(filter(None, args.skip.split(",")))
    harness = os.environ.get("KIVO_BENCH_HARNESS", "../shared/bench")
    if not os.path.exists(os.path.join(harness, "flood.py")):
        skip |= {"flood", "names"}
        print(f"no flood harness at {harness} (set KIVO_BENCH_HARNESS): flood and names skipped")
    kivos = [("kivo", os.path.join(args.build, "kivo"))]
    for b in args.before:
        label, path = b.split("=", 1)
        kivos.append((label, path))
    bare = os.path.join(args.build, "bench", "app", "app_bare_window")
    kivo_sh = os.path.join(harness, "kivo.sh") + " {port} {chan} {dir}"
    clients = os.path.join(HERE, "clients")
    others = [(name, f"{clients}/{name}.sh {{port}} {{chan}} {{dir}}") for name in ("hexchat", "irssi", "weechat")
              if shutil.which("weechat-headless" if name == "weechat" else name)]
    minimal = f"{sys.executable} {harness}/minimal.py {{port}} {{chan}}"
    base_env = dict(os.environ)
    base_env["KIVO_INI"] = "[servers]\nsilentupdate=1"
    tmp = tempfile.mkdtemp(prefix="kivo-compare-")
    res = {}  # (figure, label) -> list per round
    slow_names = set()  # references whose join takes minutes: measured once, in the first round

    def put(fig, label, rnd, value):
        res.setdefault((fig, label), [None] * args.rounds)[rnd] = value

    start_env = dict(os.environ)
    for sub in ("appdata", "data", "config", "runtime"):
        os.makedirs(os.path.join(tmp, sub), mode=0o700, exist_ok=True)
    start_env.update(APPDATA=f"{tmp}/appdata", XDG_DATA_HOME=f"{tmp}/data", XDG_CONFIG_HOME=f"{tmp}/config",
                     XDG_RUNTIME_DIR=f"{tmp}/runtime", QT_QPA_PLATFORM="offscreen", KIVO_QUIT_AFTER_SHOW="1",
                     KIVO_IDENT_LISTEN="127.0.0.1:0")
    start_programs = [("bare", bare)] + kivos
    if "start" not in skip:  # one start of each first: every measured start is a warm one
        for _, prog in start_programs:
            start_once(prog, [], start_env, True)
            start_once(prog, ["--headless"], start_env, False)

    for rnd in range(args.rounds):
        print(f"# round {rnd + 1}/{args.rounds}", file=sys.stderr, flush=True)
        rot = lambda items: items[rnd % len(items):] + items[:rnd % len(items)]
        if "flood" not in skip:
            runs = [(label, kivo_sh, path) for label, path in kivos] + [("minimal", minimal, None)] + \
                   [(name, cmd, None) for name, cmd in others]
            for label, cmd, path in rot(runs):
                env = dict(base_env)
                probe = None
                if path:
                    env["KIVO_BIN"] = path
                    probe = os.path.join(tmp, f"probe-{label}")
                    env["KIVO_TIMER_PROBE"] = probe
                r = harness_run(harness, "flood", cmd, label, args.n, args.k, env, 300)
                if r:
                    put("flood_rate", label, rnd, args.n / r["secs"])
                    put("flood_hwm", label, rnd, r["hwm_kb"])
                    if probe and os.path.exists(probe):
                        with open(probe) as f:
                            put("timer_late", label, rnd, float(f.read().split()[0]))
        if "names" not in skip:
            runs = [(label, kivo_sh, path, args.k) for label, path in kivos] + \
                   [(label + "@1", kivo_sh, path, 1) for label, path in kivos] + \
                   [(name, cmd, None, args.k) for name, cmd in others if name not in slow_names]
            for label, cmd, path, k in rot(runs):
                env = dict(base_env)
                if path:
                    env["KIVO_BIN"] = path
                r = harness_run(harness, "names", cmd, label, args.n, k, env, 300)
                if r:
                    put("join_secs", label, rnd, r["secs"])
                    put("join_hwm", label, rnd, r["hwm_kb"])
                    if not path and r["secs"] > 10:
                        slow_names.add(label)  # measured in this round only
        if "start" not in skip:
            for _ in range(args.starts):
                for label, prog in rot(start_programs):
                    w = start_once(prog, [], start_env, True)
                    h = start_once(prog, ["--headless"], start_env, False)
                    for fig, v in (("start_win", w), ("start_head", h)):
                        if v:
                            res.setdefault((fig + "_secs", label), []).append((rnd, v[0]))
                            res.setdefault((fig + "_kb", label), []).append((rnd, v[1]))
    shutil.rmtree(tmp, ignore_errors=True)
    for label in slow_names:  # the one measurement stands beside every round's
        for fig in ("join_secs", "join_hwm"):
            vals = res.get((fig, label))
            if vals and vals[0] is not None:
                res[fig, label] = [vals[0]] * args.rounds

    def rounds(fig, label):
        return res.get((fig, label), [None] * args.rounds)

    def ratio(fig, a, b, invert=False):
        """Median over rounds of a/b (b/a with invert), both from the same round."""
        xs, ys = rounds(fig, a), rounds(fig, b)
        out = [((y / x) if invert else (x / y)) for x, y in zip(xs, ys) if x and y]
        return med(out)

    def start_rounds(fig, label):
        per = {}
        for rnd, v in res.get((fig, label), []):
            per.setdefault(rnd, []).append(v)
        return {rnd: statistics.median(v) for rnd, v in per.items()}

    def start_ratio(fig, a, b):
        xa, xb = start_rounds(fig, a), start_rounds(fig, b)
        return med([xa[r] / xb[r] for r in xa if r in xb])

    names = [label for label, _ in kivos]
    other_names = [n for n, _ in others]
    rows = []
    if "flood" not in skip:
        for lab in names + ["minimal"] + other_names:
            rows.append(f"flood rate         {lab:10s} {fmt(med(rounds('flood_rate', lab)), ',.0f'):>12s} lines/s"
                        f"   peak RSS {fmt(med(rounds('flood_hwm', lab)) and med(rounds('flood_hwm', lab)) / 1024, '.1f'):>6s} MB")
    if "names" not in skip:
        for lab in names + [n + "@1" for n in names] + other_names:
            rows.append(f"join of {('1' if lab.endswith('@1') else str(args.k)):>6s}     {lab:10s}"
                        f" {fmt(med(rounds('join_secs', lab)) and med(rounds('join_secs', lab)) * 1000, '.1f'):>12s} ms"
                        f"        peak RSS {fmt(med(rounds('join_hwm', lab)) and med(rounds('join_hwm', lab)) / 1024, '.1f'):>6s} MB")
    if "start" not in skip:
        for lab, _ in start_programs:
            w = start_rounds("start_win_secs", lab)
            wk = start_rounds("start_win_kb", lab)
            h = start_rounds("start_head_secs", lab)
            hk = start_rounds("start_head_kb", lab)
            rows.append(f"start window       {lab:10s} {fmt(med(list(w.values())) and med(list(w.values())) * 1000, '.1f'):>12s} ms"
                        f"        peak RSS {fmt(med(list(wk.values())) and med(list(wk.values())) / 1024, '.1f'):>6s} MB")
            rows.append(f"start headless     {lab:10s} {fmt(med(list(h.values())) and med(list(h.values())) * 1000, '.1f'):>12s} ms"
                        f"        peak RSS {fmt(med(list(hk.values())) and med(list(hk.values())) / 1024, '.1f'):>6s} MB")
    print("\n".join(rows))
    print()
    print(f"{'ratio (median of the rounds)':44s} " + " ".join(f"{n:>9s}" for n in names) + "   aim")

    def line(what, values, aim):
        print(f"{what:44s} " + " ".join(f"{fmt(v, '.2f'):>9s}" for v in values) + f"   {aim}")

    if "flood" not in skip:
        def best_other(rnd):
            vals = [rounds("flood_rate", o)[rnd] for o in other_names]
            vals = [v for v in vals if v]
            return max(vals) if vals else None
        line("flood rate / best other client's", [med([(x / best_other(r)) if x and best_other(r) else None
                                                  for r, x in enumerate(rounds("flood_rate", n))]) for n in names], ">= 25")
        line("flood rate / minimal.py's", [ratio("flood_rate", n, "minimal") for n in names], ">= 0.5")
        line("worst lateness of a 10 ms timer, ms", [max([v for v in rounds("timer_late", n) if v is not None], default=None)
                                                     for n in names], "<= 50")
        if "hexchat" in other_names:
            line("peak RSS after the flood / HexChat's", [ratio("flood_hwm", n, "hexchat") for n in names], "<= 0.75")
    if "names" not in skip:
        if "irssi" in other_names:
            line("join: irssi's time / ours", [ratio("join_secs", n, "irssi", invert=True) for n in names], ">= 10")
        if "hexchat" in other_names:
            line("peak RSS after the join / HexChat's", [ratio("join_hwm", n, "hexchat") for n in names], "<= 1")
        per = []
        for n in names:
            big, small = rounds("join_hwm", n), rounds("join_hwm", n + "@1")
            per.append(med([(b - s) * 1024 / args.k for b, s in zip(big, small) if b and s]))
        line("join: bytes a member above one member's run", per, "<= 100")
    if "start" not in skip:
        line("window start time / bare window's", [start_ratio("start_win_secs", n, "bare") for n in names], "<= 1.5")
        line("window start peak RSS / bare window's", [start_ratio("start_win_kb", n, "bare") for n in names], "<= 1.3")
        line("headless start time / bare QCoreApplication's", [start_ratio("start_head_secs", n, "bare") for n in names], "<= 1.5")
        line("headless start peak RSS / bare QCoreApplication's", [start_ratio("start_head_kb", n, "bare") for n in names], "")


if __name__ == "__main__":
    main()
