#!/usr/bin/python3
"""A small hill climber: it mutates a Redcode program and keeps each change that scores better
against a benchmark set of programs. A researcher's starting point: change the mutation, the set,
the settings or the score.

    python3 hill_climber.py [--steps N] [--rounds N] [--seed N]

It starts from bomber.rdc and battles imp.rdc and replica.rdc, found beside this folder.
"""
import argparse
import pathlib
import random
import re

import brant

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent
NUMBER = re.compile(r"(?<![A-Za-z0-9_])-?\d+")


def mutate(source, rng):
    """The source with one number of one instruction changed, or with one line copied."""
    lines = source.splitlines()
    code = [i for i, line in enumerate(lines) if line.strip() and not line.lstrip().startswith(";")
            and "END" not in line.upper().split(";")[0].split()]
    at = rng.choice(code)
    text, _, comment = lines[at].partition(";")
    numbers = list(NUMBER.finditer(text))
    if numbers and rng.random() < 0.8:
        n = rng.choice(numbers)
        value = int(n.group()) + rng.choice([-3, -2, -1, 1, 2, 3, rng.randint(-50, 50)])
        text = text[:n.start()] + str(value) + text[n.end():]
        lines[at] = text + (";" + comment if comment else "")
    else:
        # A copy of the line without its label, just after it.
        copy = text.split(None, 1)[1] if text[:1] not in " \t" and len(text.split()) > 1 else text
        lines.insert(at + 1, "\t" + copy.strip())
    return "\n".join(lines) + "\n"


def score(program, others, rounds, seed):
    """The challenger's score against the set: 3 per win, 1 per tie."""
    return brant.benchmark(program, others, rounds=rounds, seed=seed).scores[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--steps", type=int, default=200)
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    others = [brant.load(str(EXAMPLES / name)) for name in ("imp.rdc", "replica.rdc")]
    best_source = (EXAMPLES / "bomber.rdc").read_text()
    best = score(brant.assemble(best_source, name="bomber"), others, args.rounds, args.seed)
    print(f"start: score {best}")
    for step in range(1, args.steps + 1):
        source = mutate(best_source, rng)
        try:
            s = score(brant.assemble(source, name="mutant"), others, args.rounds, args.seed)
        except ValueError:
            continue  # refused by the assembler (brant.AssemblyError) or too long: try another
        if s > best:
            best, best_source = s, source
            print(f"step {step}: score {best}")
    print(f"best: score {best}")
    for line in best_source.splitlines():
        if line.strip() and not line.lstrip().startswith(";"):
            print(line)


if __name__ == "__main__":
    main()
