#!/usr/bin/python3
"""A round robin of a hill on a Dask cluster: every pair of different programs is one task,
the programs travel to the workers by pickling, and the table is the one `brantm --round-robin`
prints for the same rounds and seed.

    python3 dask_round_robin.py [--rounds N] [--seed N] [--scheduler ADDRESS] [PROGRAM...]

Without --scheduler it starts a local cluster of two worker processes; with it, it runs on the
scheduler at ADDRESS (e.g. tcp://head:8786: `dask scheduler` there, `dask worker
tcp://head:8786` on each machine, each with the module brant installed). Without programs it
takes the examples beside this folder.
"""
import argparse
import pathlib
import random

import brant
from dask.distributed import Client, LocalCluster

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent
SEED_STATES = 2147483646  # brantm's seeds: 1 to 2^31 - 2


def pair_battle(first, second, rounds, seed):
    """One pair's battle, on a worker: each program's wins, losses, ties and score."""
    r = brant.battle([first, second], rounds=rounds, seed=seed, threads=1)
    return r.wins, r.losses, r.ties, r.scores


def table(names, pairs, results, rounds, seed):
    """The round robin's table as brantm prints it: ranked by score, ties in the order given."""
    totals = [[0, 0, 0, 0, 0] for _ in names]  # wins, losses, ties, score, pairs
    for (i, j), (wins, losses, ties, scores) in zip(pairs, results):
        for k, program in enumerate((i, j)):
            for field, value in enumerate((wins[k], losses[k], ties[k], scores[k], 1)):
                totals[program][field] += value
    ranked = sorted(range(len(names)), key=lambda p: -totals[p][3])
    width = max([7] + [len(n) for n in names])
    lines = [f"{'rank':>4} {'program':<{width}} {'wins':>10} {'losses':>10} {'ties':>10} {'score':>10} "
             f"{'per round':>10}"]
    for place, p in enumerate(ranked, 1):
        wins, losses, ties, score, played = totals[p]
        lines.append(f"{place:4} {names[p]:<{width}} {wins:10} {losses:10} {ties:10} {score:10} "
                     f"{score / (rounds * played):10.2f}")
    lines.append(f"seed {seed}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--seed", type=int, help="the seed every pair's positions are drawn from")
    parser.add_argument("--scheduler", help="a Dask scheduler's address; else a local cluster of two workers")
    parser.add_argument("programs", nargs="*")
    args = parser.parse_args()
    files = args.programs or sorted(str(p) for p in EXAMPLES.glob("*.rdc"))
    programs = [brant.load(f) for f in files]
    seed = args.seed if args.seed is not None else random.randint(1, SEED_STATES)
    pairs = [(i, j) for i in range(len(programs)) for j in range(i + 1, len(programs))]
    if args.scheduler:
        client = Client(args.scheduler)
    else:
        client = Client(LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None))
    with client:
        futures = [client.submit(pair_battle, programs[i], programs[j], args.rounds, seed, pure=False)
                   for i, j in pairs]
        results = client.gather(futures)
    print(table([p.name for p in programs], pairs, results, args.rounds, seed))


if __name__ == "__main__":
    main()
