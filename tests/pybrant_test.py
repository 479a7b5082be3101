"""The Python module brant: its results are brantm's, wrong input raises with brantm's message,
round records and measures, and a run that Python code stops."""
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading
import time

import pytest

import brant

SOURCE = pathlib.Path(os.environ["SOURCE_DIR"])
EXAMPLES = SOURCE / "examples"
BRANTM = os.environ["BRANTM_EXE"]


def brantm(args, cwd):
    return subprocess.run([BRANTM, *args], cwd=cwd, capture_output=True, text=True)


def koth(result):
    return "".join(f"{w} {t}\n" for w, t in zip(result.wins, result.ties))


@pytest.fixture
def folder():
    with tempfile.TemporaryDirectory() as d:
        for name in ("bomber.rdc", "replica.rdc", "imp.rdc"):
            (pathlib.Path(d) / name).write_text((EXAMPLES / name).read_text())
        yield pathlib.Path(d)


@pytest.mark.parametrize("keywords, options", [
    ({}, []),
    ({"rules": "86"}, ["--rules", "86"]),
    ({"fixed_position": 3000}, ["-F", "3000"]),
    ({"fixed_series": True, "threads": 2}, ["-f", "-j", "2"]),
    ({"coresize": 4000, "cycles": 5000, "processes": 16, "max_length": 20, "distance": 500},
     ["-s", "4000", "-c", "5000", "-p", "16", "-l", "20", "-d", "500"]),
])
def test_battles_as_brantm(folder, keywords, options):
    names = ["bomber.rdc", "replica.rdc", "imp.rdc"]
    programs = [brant.load(str(folder / n)) for n in names]
    assert [p.name for p in programs] == ["bomber", "replica", "imp"]
    for pair in (programs[:2], programs):
        seeded = {"seed": 11} if not {"fixed_position", "fixed_series"} & keywords.keys() else {}
        r = brant.battle(pair, rounds=40, **seeded, **keywords)
        args = ["-k", "-r", "40"] + (["-g", "11"] if seeded else []) + options + names[:len(pair)]
        cli = brantm(args, folder)
        assert cli.returncode == 0, cli.stderr
        if len(pair) == 2:
            assert koth(r) == cli.stdout
        assert all(w + l + t == 40 for w, l, t in zip(r.wins, r.losses, r.ties))
        assert r.rounds_run == 40 and not r.stopped


def test_round_robin_and_benchmark_as_brantm(folder):
    names = ["bomber.rdc", "replica.rdc", "imp.rdc"]
    programs = [brant.load(str(folder / n)) for n in names]
    table = brant.round_robin(programs, rounds=25, seed=5, threads=2)
    cli = brantm(["-k", "-r", "25", "-g", "5", "--round-robin", *names], folder)
    assert "".join(koth(p.result) for p in table.pairs) == cli.stdout
    assert [(p.first, p.second) for p in table.pairs] == [(0, 1), (0, 2), (1, 2)]
    assert [s.pairs for s in table.standings] == [2, 2, 2]
    bench = brant.benchmark(programs[0], programs[1:], rounds=25, seed=5)
    cli = brantm(["-k", "-r", "25", "-g", "5", "--benchmark", *names], folder)
    assert "".join(koth(p.result) for p in bench.pairs) == cli.stdout
    assert bench.scores[0] == sum(3 * p.result.wins[0] + p.result.ties[0] for p in bench.pairs)
    assert [s.program for s in bench.standings] == sorted(range(3), key=lambda i: -bench.scores[i])
    assert {s.program: s.pairs for s in bench.standings} == {0: 2, 1: 1, 2: 1}


def test_a_tables_totals_are_the_sums_over_its_pairs(folder):
    # A bomber, an imp and a DAT: the DAT loses every round it plays, the imp ties with the
    # bomber now and then, so that some program's ties and losses differ.
    (folder / "dat.red").write_text("DAT.F #0, #0\n")
    programs = [brant.load(str(folder / n)) for n in ("bomber.rdc", "imp.rdc", "dat.red")]
    table = brant.round_robin(programs, rounds=40, seed=3)
    totals = {name: [0, 0, 0] for name in ("wins", "losses", "ties")}
    for pair in table.pairs:
        for side, p in enumerate((pair.first, pair.second)):
            totals["wins"][p] += pair.result.wins[side]
            totals["losses"][p] += pair.result.losses[side]
            totals["ties"][p] += pair.result.ties[side]
    assert any(t != l for t, l in zip(totals["ties"], totals["losses"]))
    assert (table.wins, table.losses, table.ties) == (totals["wins"], totals["losses"], totals["ties"])
    for s in table.standings:
        assert (s.wins, s.losses, s.ties) == tuple(totals[k][s.program] for k in ("wins", "losses", "ties"))


def test_programs_from_load_text_and_from_object(folder):
    text = "MOV.I $0, $1\n"
    (folder / "imp.red").write_text(text)
    from_text = brant.from_load_text(text, name="imp")
    assert from_text.name == "imp" and from_text.object is None
    bomber = brant.load(str(folder / "bomber.rdc"))
    assert isinstance(bomber.object, bytes) and bomber.object
    again = brant.from_object(bomber.object, name="bomber")
    assert again.name == "bomber" and again.object == bomber.object
    r = brant.battle([again, from_text], rounds=20, seed=2)
    cli = brantm(["-k", "-r", "20", "-g", "2", "bomber.rdc", "imp.red"], folder)
    assert cli.returncode == 0, cli.stderr
    assert koth(r) == cli.stdout


DWARF = """;redcode
;name Dwarf
;author A. K. Dewdney
;assert CORESIZE % 4 == 0
bomb    dat #0
start   add #4, bomb
        mov bomb, @bomb
        jmp start
        end start
"""


def test_parse_and_load_read_the_hills_dialect(folder):
    # A text of the hills' dialect keeps its ;name and ;author, and battles as brantm runs its file.
    dwarf = brant.parse(DWARF)
    assert (dwarf.name, dwarf.author, dwarf.object) == ("Dwarf", "A. K. Dewdney", None)
    assert brant.parse("mov 0, 1\n", name="imp").name == "imp"
    (folder / "dwarf.red").write_text(DWARF)
    loaded = brant.load(str(folder / "dwarf.red"))
    assert (loaded.name, loaded.author) == ("Dwarf", "A. K. Dewdney")
    imp = brant.load(str(folder / "imp.rdc"))
    r = brant.battle([dwarf, imp], rounds=20, fixed_position=4000)
    cli = brantm(["-k", "-r", "20", "-F", "4000", "dwarf.red", "imp.rdc"], folder)
    assert cli.returncode == 0, cli.stderr
    assert koth(r) == cli.stdout
    assert koth(brant.battle([loaded, imp], rounds=20, fixed_position=4000)) == cli.stdout


def test_parse_judges_its_settings_and_battles_assemble_again(folder):
    # ;assert is judged at the settings given to parse; a battle assembles the text again for its
    # own, where the same ;assert fails.
    with pytest.raises(brant.AssemblyError) as raised:
        brant.parse(DWARF, coresize=8002)
    assert str(raised.value) == "Dwarf: 1 error in assembly: no battle"
    assert raised.value.reports == ['Dwarf: line 4: the assertion "8002 %4==0" is false for these settings']
    dwarf = brant.parse(DWARF)
    with pytest.raises(brant.AssemblyError):
        brant.battle([dwarf, dwarf], coresize=8002)
    (folder / "dwarf.red").write_text(DWARF)
    with pytest.raises(brant.AssemblyError):
        brant.load(str(folder / "dwarf.red"), coresize=8002)
    # CORESIZE means the battle's core: a program that bombs at CORESIZE/2 runs as brantm runs it.
    half = ";assert 1\nstart mov 0, CORESIZE/2\njmp start\n"
    (folder / "half.red").write_text(half)
    p = brant.parse(half, name="half")
    r = brant.battle([p, p], rounds=5, coresize=4000, seed=3)
    cli = brantm(["-k", "-r", "5", "-s", "4000", "-g", "3", "half.red", "half.red"], folder)
    assert koth(r) == cli.stdout, cli.stderr
    # rules="88" asks for the '88 subset, as -8: no modifiers.
    with pytest.raises(brant.AssemblyError) as raised:
        brant.parse(";assert 1\nmov.i 0, 1\n", rules="88")
    assert raised.value.reports == ["Unknown: line 2: '88 has no modifiers"]
    assert brant.parse(";assert 1\nmov.i 0, 1\n").name == "Unknown"
    with pytest.raises(TypeError):
        brant.parse("mov 0, 1\n", colour="red")


def test_max_length_alone_sets_the_distance(folder):
    # brantm -l 20 keeps programs 20 cells apart at the least, not 100: positions nearer than
    # 100 come up in 200 rounds.
    programs = [brant.load(str(folder / n)) for n in ("bomber.rdc", "imp.rdc")]
    r = brant.battle(programs, rounds=200, seed=8, max_length=20, rounds_detail=True)
    cli = brantm(["-r", "200", "-g", "8", "-l", "20", "--rounds", "-", "bomber.rdc", "imp.rdc"], folder)
    lines = [l for l in cli.stdout.splitlines() if l.startswith("round=")]
    assert len(r.rounds) == len(lines) == 200
    for line, rec in zip(lines, r.rounds):
        fields = dict(f.split("=") for f in line.split(" "))
        assert fields["positions"] == ",".join(map(str, rec.positions))
    assert any(20 <= rec.positions[1] < 100 for rec in r.rounds)


# Each case: the keywords, brantm's options for the same, and brantm's message with each setting
# named by its keyword instead of its option ("-s 1" as "coresize=1").
@pytest.mark.parametrize("keywords, options, message", [
    ({"coresize": 1}, ["-s", "1"], "coresize=1: the core size must be from 2 to 65535"),
    ({"rules": "94"}, ["--rules", "94"], "rules=94: the rules are 86 or 88"),
    ({"distance": 10}, ["-d", "10"],
     "distance=10: the minimum distance must be at least the maximum length (max_length=100)"),
    ({"seed": -1}, ["-g", "-1"], "seed=-1: the seed must be from 0 to 2147483646"),
    ({"seed": 1, "fixed_position": 500}, ["-g", "1", "-F", "500"],
     "fixed_position, seed and fixed_series exclude each other"),
    ({"rounds": 2147483648}, ["-r", "2147483648"],
     "rounds=2147483648: the number of rounds must be from 1 to 2147483647"),
    ({"threads": 5000}, ["-j", "5000"], "threads=5000: the number of threads must be from 1 to 1024"),
])
def test_wrong_settings_raise_brantms_message(folder, keywords, options, message):
    imp = brant.load(str(folder / "imp.rdc"))
    cli = brantm(options + ["imp.rdc", "imp.rdc"], folder)
    assert cli.returncode == 20
    with pytest.raises(ValueError) as raised:
        brant.battle([imp, imp], **keywords)
    assert str(raised.value) == message
    # The words are brantm's: its message names the settings by their options.
    said = message
    for keyword, option in [("coresize=", "-s "), ("rules=", "--rules "), ("distance=", "-d "),
                            ("max_length=", "-l "), ("seed=", "-g "), ("rounds=", "-r "), ("threads=", "-j "),
                            ("fixed_position, seed and fixed_series", "-F, -g and -f")]:
        said = said.replace(keyword, option)
    assert "brantm: " + said == cli.stderr.splitlines()[0]


def test_wrong_programs_raise(folder):
    wrong = "start MOV 0, 1\n       FOO 3\n"
    (folder / "wrong.rdc").write_text(wrong)
    cli = brantm(["wrong.rdc"], folder)
    with pytest.raises(brant.AssemblyError) as raised:
        brant.assemble(wrong, name="wrong.rdc")
    assert isinstance(raised.value, ValueError)
    assert raised.value.reports
    assert "".join(r + "\n" for r in raised.value.reports) + "brantm: " + str(raised.value) + "\n" == cli.stderr
    with pytest.raises(ValueError, match="cannot be opened"):
        brant.load(str(folder / "missing"))
    with pytest.raises(ValueError, match="at most 36 can battle"):
        brant.battle([brant.load(str(folder / "imp.rdc"))] * 37)
    with pytest.raises(TypeError):
        brant.battle([1, 2])


@pytest.mark.parametrize("name, make, reason", [
    ("p.red", os.mkfifo, "cannot be opened: not a regular file (a named pipe)"),
    ("p.rdc", os.mkfifo, "cannot be opened: not a regular file (a named pipe)"),
    ("z.mrs", lambda path: os.symlink("/dev/zero", path), "cannot be opened: not a regular file (a character device)"),
    ("z.red", lambda path: os.symlink("/dev/zero", path), "cannot be opened: not a regular file (a character device)"),
    ("big.rdc", lambda path: pathlib.Path(path).write_text(";" * ((16 << 20) + 1)), "larger than 16 MiB"),
])
def test_a_file_that_cannot_be_read_whole_raises_at_once(folder, name, make, reason):
    """A named pipe without a writer, a device, a file past the limit: refused, not waited on nor
    read for ever, in brantm's words (badinput_test runs brantm on them)."""
    make(str(folder / name))
    with pytest.raises(ValueError) as raised:
        brant.load(str(folder / name))
    assert str(raised.value) == f"{folder / name}: {reason}"


# Runs a battle of two imps with `room` more bytes of address space than the interpreter holds,
# and prints the name of what it raised.
NO_ROOM = """
import ast, resource, sys
import brant
imp = brant.assemble(sys.argv[1], name="imp.rdc")
with open("/proc/self/statm") as statm:
    cap = int(statm.read().split()[0]) * resource.getpagesize() + int(sys.argv[2])
resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
try:
    brant.battle([imp, imp], rounds=16, seed=1, **ast.literal_eval(sys.argv[3]))
    print("nothing")
except Exception as e:
    print(type(e).__name__)
"""


@pytest.mark.parametrize("room, keywords, raised", [
    # Task rings for limits of 2^24 take 64 MiB a program, wherever the round runs.
    (48 << 20, {"processes": 1 << 24, "cycles": 1 << 24, "threads": 1}, "MemoryError"),
    (48 << 20, {"processes": 1 << 24, "cycles": 1 << 24, "threads": 4}, "MemoryError"),
    # A thread's stack takes 8 MiB.
    (2 << 20, {"threads": 8}, "RuntimeError"),
    (1 << 30, {"threads": 8}, "nothing"),
])
def test_no_room_for_memory_or_a_thread_raises(room, keywords, raised):
    imp = (EXAMPLES / "imp.rdc").read_text()
    r = subprocess.run([sys.executable, "-c", NO_ROOM, imp, str(room), repr(keywords)], capture_output=True, text=True)
    assert (r.stdout, r.stderr, r.returncode) == (raised + "\n", "", 0)


def test_round_records_and_measures(folder):
    bomber = brant.load(str(folder / "bomber.rdc"))
    imp = brant.load(str(folder / "imp.rdc"))
    plain = brant.battle([bomber, imp], rounds=30, seed=9)
    assert plain.rounds == []
    one = brant.battle([bomber, imp], rounds=30, seed=9, rounds_detail=True, threads=1)
    many = brant.battle([bomber, imp], rounds=30, seed=9, measures=True, threads=2)
    assert [r.round for r in one.rounds] == list(range(1, 31))
    assert len(many.rounds) == 30
    for a, b in zip(one.rounds, many.rounds):
        assert (a.round, a.positions, a.first, a.survivors, a.cycles) == \
               (b.round, b.positions, b.first, b.survivors, b.cycles)
        assert a.measures == [] and len(b.measures) == 2
        assert a.first == (a.round - 1) % 2 and a.positions[0] == 0
        for p, m in enumerate(b.measures):
            if p in b.survivors:
                assert m.cycles_alive == b.cycles
            assert m.peak_tasks >= 1 and m.spawned == 0 and m.cells_written <= 8000
    assert sum(r.survivors == [0] for r in one.rounds) == one.wins[0]
    assert sum(len(r.survivors) == 2 for r in one.rounds) == one.ties[0]
    # brantm --rounds writes the same rounds, one line each.
    cli = brantm(["-r", "30", "-g", "9", "--rounds", "-", "--measures", "bomber.rdc", "imp.rdc"], folder)
    lines = cli.stdout.splitlines()[:30]
    assert len(lines) == 30 and all(line.startswith("round=") for line in lines)
    for line, r in zip(lines, many.rounds):
        fields = dict(f.split("=") for f in line.split(" "))
        assert int(fields["round"]) == r.round and int(fields["cycle"]) == r.cycles
        assert fields["positions"] == ",".join(map(str, r.positions))
        assert fields["cells_written"] == ",".join(str(m.cells_written) for m in r.measures)


def test_progress_and_an_exception_in_it_stop_the_run(folder):
    imp = brant.load(str(folder / "imp.rdc"))
    seen = []
    r = brant.battle([imp, imp], rounds=200, cycles=1000, seed=1, progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1] == (200, 200)

    def stop(done, total):
        raise KeyError("enough")

    with pytest.raises(KeyError):
        brant.battle([imp, imp], rounds=100000, cycles=1000, seed=1, threads=2, progress=stop)
    # The interpreter goes on, and so does the module.
    assert brant.battle([imp, imp], rounds=3, seed=1).ties == [3, 3]


def test_ctrl_c_raises_keyboard_interrupt_before_the_battle_ends(folder):
    imp = brant.load(str(folder / "imp.rdc"))
    # The whole battle takes half a minute or more; SIGINT comes a quarter of a second in, and the
    # battle stops at the next share of rounds.
    # The progress seen is kept by a function of C (a dict's item setter), in which Python code,
    # that would itself raise the interrupt, never runs.
    seen = {}
    timer = threading.Timer(0.25, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            brant.battle([imp, imp], rounds=2000000, seed=1, threads=2, progress=seen.__setitem__)
    finally:
        timer.cancel()
    assert seen and max(seen) < 2000000


def test_battles_in_threads_of_python(folder):
    bomber = brant.load(str(folder / "bomber.rdc"))
    replica = brant.load(str(folder / "replica.rdc"))
    alone = brant.battle([bomber, replica], rounds=50, seed=4, threads=1)
    results = [None] * 4

    def work(i):
        results[i] = brant.battle([bomber, replica], rounds=50, seed=4, threads=1)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(koth(r) == koth(alone) for r in results)


def test_version_is_the_one_of_the_file_VERSION():
    assert brant.__version__ == (SOURCE / "VERSION").read_text().splitlines()[0].strip()
