#!/usr/bin/python3
"""One-cycle battles through brant.battles: battles a second on one thread and on N = min(cores, 8)
threads, in one call each, and the ratio against the target of 0.6 x N.

    PYTHONPATH=build/python bench/battles.py [BATTLES]

Each call runs BATTLES battles of one round of one cycle between two small programs; the figure is
the median of RUNS (default 5) calls' wall times, taken in turn on one thread and on N, beside a
tenth of the battles run one call of brant.battle each."""
import os
import statistics
import sys
import time

import brant

RUNS = int(os.environ.get("RUNS", "5"))
BATTLES = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
N = min(len(os.sched_getaffinity(0)), 8)

imp = brant.Program([brant.Instruction.parse("mov.i $0, $1")], name="imp")
dwarf = brant.Program([brant.Instruction.parse(t) for t in
                       ("add.ab #4, $3", "mov.i $2, @2", "jmp.b $-2, $0", "dat.f #0, #0")], name="dwarf")
lists = [[imp, dwarf]] * BATTLES


def timed(threads):
    start = time.perf_counter()
    results = brant.battles(lists, rounds=1, cycles=1, seed=7, threads=threads)
    elapsed = time.perf_counter() - start
    assert len(results) == BATTLES and all(r.ties == [1, 1] for r in results[:10])
    return elapsed


def one_call_each(threads=1):
    """The same battles, one call of brant.battle each: the lock taken and dropped each time."""
    count = BATTLES // 10
    start = time.perf_counter()
    for programs in lists[:count]:
        brant.battle(programs, rounds=1, cycles=1, seed=7, threads=threads)
    return (time.perf_counter() - start) * BATTLES / count


one, many, calls = [], [], []
for _ in range(RUNS):
    one.append(timed(1))
    many.append(timed(N))
    calls.append(one_call_each())
a, b, c = statistics.median(one), statistics.median(many), statistics.median(calls)
print(f"machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
print(f"{'one-cycle battles through brant.battles':48} {'battles/s':>12} {'x one thread':>13} {'target':>8}")
print(f"{'brant.battle, one call each, 1 thread':48} {BATTLES / c:12.0f} {a / c:13.2f}")
print(f"{'1 thread':48} {BATTLES / a:12.0f} {1.0:13.2f}")
print(f"{f'{N} threads':48} {BATTLES / b:12.0f} {a / b:13.2f} {f'>= {0.6 * N:.1f}':>8}  "
      f"{'yes' if a / b >= 0.6 * N else 'NO'}")
