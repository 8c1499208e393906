#!/usr/bin/env python3
"""Kills the desk with SIGKILL while it calls with F2 as fast as it can, and
checks that no call was left half done.

Each run makes a new database file, starts the announcer helper and one desk
helper of the stress suite on it, waits until the desk has registered its
names and is calling, kills the desk at a random moment, ends the announcer,
and then reads the file:

- the file passes PRAGMA integrity_check;
- every registered name is either waiting, or called: logged once in x_pdhmb
  and queued once in x_yyb; never both, never only one of the two.

Usage: kill_desk_check.py <build dir> [runs] [calls per run]
Exit status 0 when every run is consistent.
"""
import json
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from collections import Counter
from datetime import date

SUFFIX = "取药"
# The desk is killed at a random moment this long after it began calling.
KILL_WITHIN_SECONDS = 1.5


def start(program, args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    return subprocess.Popen([program] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, text=True)


def wait_for(process, event, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            return False
        try:
            if json.loads(line).get("event") == event:
                return True
        except ValueError:
            pass
    return False


def check(database, registered):
    db = sqlite3.connect(database)
    problems = []
    integrity = db.execute("pragma integrity_check").fetchone()[0]
    if integrity != "ok":
        problems.append("integrity_check: " + integrity)
    waiting = Counter(name for (name,) in db.execute("select xm from x_waitb"))
    logged = Counter(name for (name,) in db.execute("select pdhm from x_pdhmb"))
    queued = Counter()
    for (sentence,) in db.execute("select nr from x_yyb"):
        if not (sentence.startswith("请") and sentence.endswith(SUFFIX)):
            problems.append("strange sentence " + sentence)
            continue
        queued[sentence[1:-len(SUFFIX)]] += 1
    db.close()
    for name in registered:
        state = (waiting[name], logged[name], queued[name])
        if state not in ((1, 0, 0), (0, 1, 1)):
            problems.append("%s: waiting %d, logged %d, queued %d" % ((name,) + state))
    return problems, sum(logged.values())


def one_run(build, calls, run):
    folder = tempfile.mkdtemp(prefix="kqr-kill-")
    database = os.path.join(folder, "kqrDemo.mdb")
    subprocess.run([os.path.join(build, "db", "kqr_makedb"), database], check=True)
    day = date.today().isoformat()
    tests = os.path.join(build, "tests")
    announcer = start(os.path.join(tests, "stress_announcer"), [folder, day])
    if not wait_for(announcer, "ready", 60):
        raise SystemExit("run %d: the announcer did not start" % run)
    desk = start(os.path.join(tests, "stress_desk"), [folder, "A", str(calls), day])
    if not wait_for(desk, "registered", 120):
        raise SystemExit("run %d: the desk did not register its names" % run)
    time.sleep(random.uniform(0.05, KILL_WITHIN_SECONDS))
    still_calling = desk.poll() is None
    os.kill(desk.pid, signal.SIGKILL)
    desk.wait()
    announcer.stdin.close()
    try:
        announcer.wait(60)
    except subprocess.TimeoutExpired:
        announcer.kill()
        announcer.wait()
    registered = ["A%04d" % i for i in range(calls)]
    problems, done = check(database, registered)
    print("run %2d: killed %s after %d calls: %s" % (
        run, "while calling" if still_calling else "AFTER IT ENDED", done,
        "consistent" if not problems else "; ".join(problems[:5])), flush=True)
    return not problems and still_calling


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    calls = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    good = sum(one_run(build, calls, run) for run in range(1, runs + 1))
    print("%d of %d runs killed while calling and left no call half done" % (good, runs))
    return 0 if good == runs else 1


if __name__ == "__main__":
    sys.exit(main())
