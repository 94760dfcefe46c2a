#!/usr/bin/env python3
"""The CPU time (user + system) of each step of a joint seed with tkdkseal, beside /bin/true.

Every step runs RUNS times, each on a fresh copy of the folder it starts from; the table gives
the median and the largest of each in milliseconds, from the kernel's accounting of the child
(wait4). The goal is under 10 ms a step.

    python3 bench/seal_steps.py                      the programs of build/bin
    BIN=build-bench/bin RUNS=51 python3 bench/seal_steps.py
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.abspath(os.environ.get("BIN", os.path.join(ROOT, "build", "bin")))
RUNS = int(os.environ.get("RUNS", "101"))
SEAL = os.path.join(BIN, "tkdkseal")


def run(folder, command):
    """Runs `command` in `folder`; returns its CPU seconds."""
    child = subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    # A step that failed did other work than the one measured.
    if child.returncode != 0:
        raise SystemExit(f"{' '.join(command)} in {folder} ended with {child.returncode}")
    return usage.ru_utime + usage.ru_stime


def main():
    work = tempfile.mkdtemp(prefix="tk_seal_bench.")
    try:
        def folder(name):
            path = os.path.join(work, name)
            os.makedirs(path, exist_ok=True)
            return path

        def copy(source, name):
            target = os.path.join(work, name)
            shutil.copytree(source, target)
            return target

        def seal(where, *arguments):
            subprocess.run([SEAL, *arguments], cwd=where, check=True, stdout=subprocess.DEVNULL)

        def sealed(source, name, *arguments):
            """A copy of `source` named `name`, after tkdkseal `arguments` there."""
            target = copy(source, name)
            seal(target, *arguments)
            return target

        def mailed(source, name, sender, mail):
            """A copy of `source` named `name`, with the file `mail` of `sender` as mail.txt."""
            target = copy(source, name)
            shutil.copy(os.path.join(sender, mail), os.path.join(target, "mail.txt"))
            return target

        # The exchange once, keeping each player's folder before each of his steps.
        a0, b0, empty = folder("a0"), folder("b0"), folder("empty")
        seal(a0, "new", "GAME1.DEK", "A")
        seal(b0, "new", "GAME1.DEK", "B")
        a1 = sealed(a0, "a1", "seed", "GAME1.DEK", "commit.txt")
        b1 = mailed(b0, "b1", a1, "commit.txt")
        b2 = sealed(b1, "b2", "read", "GAME1.DEK", "mail.txt")
        b3 = sealed(b2, "b3", "seed", "GAME1.DEK", "answer.txt")
        a2 = mailed(a1, "a2", b3, "answer.txt")
        a3 = sealed(a2, "a3", "read", "GAME1.DEK", "mail.txt")
        a4 = sealed(a3, "a4", "seed", "GAME1.DEK", "reveal.txt")
        b4 = mailed(b3, "b4", a4, "reveal.txt")

        steps = [
            ("/bin/true", empty, ["/bin/true"]),
            ("A: new GAME1.DEK A", empty, [SEAL, "new", "GAME1.DEK", "A"]),
            ("A: seed (COMMIT)", a0, [SEAL, "seed", "GAME1.DEK", "out.txt"]),
            ("B: read the COMMIT", b1, [SEAL, "read", "GAME1.DEK", "mail.txt"]),
            ("B: seed (ANSWER)", b2, [SEAL, "seed", "GAME1.DEK", "out.txt"]),
            ("A: read the ANSWER, write DECK", a2, [SEAL, "read", "GAME1.DEK", "mail.txt"]),
            ("A: seed (REVEAL)", a3, [SEAL, "seed", "GAME1.DEK", "out.txt"]),
            ("B: read the REVEAL, write DECK", b4, [SEAL, "read", "GAME1.DEK", "mail.txt"]),
            ("B: show", b4, [SEAL, "show", "GAME1.DEK"]),
            ("A: resend 1-2", a4, [SEAL, "resend", "GAME1.DEK", "1-2", "out.txt"]),
        ]
        print(f"{'step (' + str(RUNS) + ' runs each)':34} {'median':>9} {'largest':>9}")
        for name, start, command in steps:
            times = []
            for _ in range(RUNS):
                scratch = os.path.join(work, "run")
                shutil.rmtree(scratch, ignore_errors=True)
                shutil.copytree(start, scratch)
                times.append(run(scratch, command) * 1000)
            print(f"{name:34} {statistics.median(times):6.2f} ms {max(times):6.2f} ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
