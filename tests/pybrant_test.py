"""The Python module brant: its results are brantm's, wrong input raises with brantm's message,
round records and measures, and a run that Python code stops."""
import collections.abc
import os
import pickle
import re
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
    # The keywords are battle's, with its defaults: None where battle takes None.
    assert brant.parse(half, name="half", rounds=None, processes=None, seed=3, threads=2) == p
    assert brant.load(str(folder / "half.red"), rounds=None, coresize=4000).instructions == \
           brant.parse(half, coresize=4000).instructions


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
    ({"rules": "95"}, ["--rules", "95"], "rules=95: the rules are 94, 88 or 86"),
    ({"pspace_size": 0}, ["-S", "0"], "pspace_size=0: the P-space size must be from 1 to 65535"),
    ({"coresize": 800, "pspace_size": 801}, ["-s", "800", "-S", "801"],
     "pspace_size=801: the P-space size must be from 1 to 800"),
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
                            ("pspace_size=", "-S "), ("fixed_position, seed and fixed_series", "-F, -g and -f")]:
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


def test_permute_runs_every_combination_as_brantm_p(folder):
    # Without rounds, permute runs each order and position once: 2 x (400 - 2 x 10 + 1) rounds;
    # with rounds, as many. Without permute, one round.
    bomber = brant.load(str(folder / "bomber.rdc"))
    imp = brant.load(str(folder / "imp.rdc"))
    small = {"coresize": 400, "cycles": 200, "max_length": 10, "seed": 4}
    r = brant.battle([bomber, imp], permute=True, rounds_detail=True, **small)
    assert r.rounds_run == 2 * (400 - 2 * 10 + 1)
    assert len({(rec.positions[1], rec.first) for rec in r.rounds}) == r.rounds_run
    cli = brantm(["-k", "-P", "-s", "400", "-c", "200", "-l", "10", "-g", "4", "bomber.rdc", "imp.rdc"], folder)
    assert cli.returncode == 0, cli.stderr
    assert koth(r) == cli.stdout
    assert brant.battle([bomber, imp], permute=True, rounds=5, **small).rounds_run == 5
    assert brant.battle([bomber, imp], **small).rounds_run == 1
    with pytest.raises(ValueError) as raised:
        brant.battle([bomber, imp, imp], permute=True)
    assert str(raised.value) == "permute runs every order and position of two programs: 3 are given"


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


# Programs as data: instructions, programs made of them, their fields whatever their source.

IMP = brant.Instruction("MOV", "I", "$", 0, "$", 1)


@pytest.mark.parametrize("fields, text", [
    (("MOV", "I", "$", 0, "$", 1), "MOV.I $0, $1"),
    (("dat", "f", "#", -1, "#", 0), "DAT.F #-1, #0"),
    (("SPL", "B", "$", 2, "$", 0), "SPL.B $2, $0"),
    (("SNE", "X", "*", 32767, "{", -32767), "SNE.X *32767, {-32767"),
    (("LDP", "AB", "}", 3, ">", -4), "LDP.AB }3, >-4"),
])
def test_an_instruction_made_printed_parsed_and_pickled(fields, text):
    i = brant.Instruction(*fields)
    assert str(i) == text
    assert (i.opcode, i.modifier, i.a_mode, i.a, i.b_mode, i.b) == \
           (fields[0].upper(), fields[1].upper(), *fields[2:4], *fields[4:])
    assert brant.Instruction.parse(text.lower(), coresize=65535) == i
    assert pickle.loads(pickle.dumps(i)) == i and hash(pickle.loads(pickle.dumps(i))) == hash(i)
    assert eval(repr(i), {"brant": brant}) == i


def test_parse_reads_the_hills_dialect():
    assert brant.Instruction.parse("mov.i $0, $1") == IMP
    assert brant.Instruction.parse("mov 0, 1") == IMP  # the default modifier and mode
    assert brant.Instruction.parse("x equ 3\n dat #x*2, <-1") == brant.Instruction("DAT", "F", "#", 6, "<", -1)
    # Values reduced into (-coresize/2, coresize/2].
    assert brant.Instruction.parse("jmp 4001").a == -3999
    assert brant.Instruction.parse("jmp 4001", coresize=10000).a == 4001


@pytest.mark.parametrize("make, named", [
    (lambda: brant.Instruction("FOO", "I", "$", 0, "$", 1), 'opcode "FOO"'),
    (lambda: brant.Instruction("MOV", "Q", "$", 0, "$", 1), 'modifier "Q"'),
    (lambda: brant.Instruction("MOV", "I", "%", 0, "$", 1), 'a_mode "%"'),
    (lambda: brant.Instruction("MOV", "I", "$", 0, "$$", 1), 'b_mode "$$"'),
    (lambda: brant.Instruction("MOV", "I", "$", 40000, "$", 1), "a=40000"),
    (lambda: brant.Instruction("MOV", "I", "$", 0, "$", -40000), "b=-40000"),
    (lambda: brant.Instruction.parse("mov.i $0, "), '"mov.i $0, "'),
    (lambda: brant.Instruction.parse("frob 1"), '"frob 1"'),
    (lambda: brant.Instruction.parse("mov 0, 1\nmov 0, 1"), "holds 2 instructions"),
    (lambda: brant.Instruction.parse(""), "holds 0 instructions"),
    (lambda: brant.Program([IMP], start=-1), "start=-1"),
])
def test_a_bad_instruction_raises_naming_it(make, named):
    with pytest.raises(ValueError, match=re.escape(named)):
        make()


def test_programs_from_every_source_give_the_same_fields(folder):
    imp = brant.Program([IMP], start=0, name="imp", author="A. K. Dewdney")
    assert (imp.instructions, imp.start, imp.name, imp.author, imp.pin) == ([IMP], 0, "imp", "A. K. Dewdney", None)
    assert brant.Program([IMP], pin=7).pin == 7
    loaded = brant.load(str(folder / "imp.rdc"))
    assembled = brant.assemble((folder / "imp.rdc").read_text(), name="imp")
    from_text = brant.from_load_text("ORG 0\nMOV.I $0, $1\nEND\n", name="imp")
    for p in (loaded, assembled, from_text, brant.from_object(assembled.object)):
        assert (p.instructions, p.start, p.author, p.pin) == ([IMP], 0, "", None)
    bomber = brant.load(str(folder / "bomber.rdc"))
    again = brant.Program(bomber.instructions, start=bomber.start, name="bomber")
    assert again.start == bomber.start and len(again.instructions) > 1
    # The same program, whatever its form, battles alike.
    for seed in (1, 5):
        a = brant.battle([bomber, loaded], rounds=30, seed=seed)
        b = brant.battle([again, imp], rounds=30, seed=seed)
        assert (a.wins, a.losses, a.ties) == (b.wins, b.losses, b.ties)


def test_load_text_is_the_reference_mars_form():
    p = brant.Program([IMP, brant.Instruction("DAT", "F", "#", 0, "#", -3)], start=1, pin=12)
    assert p.load_text() == ("       ORG          1\n"
                             "       MOV.I  $     0, $     1     \n"
                             "       DAT.F  #     0, #    -3     \n"
                             "       PIN         12\n"
                             "       END\n")


def test_programs_travel_by_pickle(folder):
    made = brant.Program([IMP], start=0, name="imp", author="me", pin=3)
    for p in (made, brant.load(str(folder / "bomber.rdc")), brant.from_load_text("MOV.I $0, $1\n", name="t")):
        back = pickle.loads(pickle.dumps(p))
        assert back == p and back.name == p.name and back.object == p.object
    assert made != brant.Program([IMP], name="imp")
    bomber = brant.load(str(folder / "bomber.rdc"))
    r = brant.battle([pickle.loads(pickle.dumps(bomber)), made], rounds=20, seed=4)
    assert (r.wins, r.ties) == (lambda s: (s.wins, s.ties))(brant.battle([bomber, made], rounds=20, seed=4))


@pytest.mark.parametrize("program, keywords, message", [
    (brant.Program([]), {}, "holds no instructions"),
    (brant.Program([IMP] * 5), {"max_length": 4}, "4"),
    (brant.Program([IMP], start=1), {}, "start"),
    (brant.Program([IMP, brant.Instruction("MUL", "B", "#", 0, "$", 1)]), {"rules": "88"}, "instructions[1]"),
    (brant.Program([brant.Instruction("MOV", "I", "{", 0, "$", 1)]), {"rules": "88"}, "instructions[0]"),
    (brant.Program([brant.Instruction("MOV", "X", "$", 0, "$", 1)]), {"rules": "86"}, "instructions[0]"),
])
def test_a_program_of_instructions_is_checked_as_it_loads(program, keywords, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        brant.battle([program, brant.Program([IMP])], seed=1, **keywords)


def test_values_are_reduced_to_the_core():
    bomb = [brant.Instruction("ADD", "AB", "#", 4, "$", 3), brant.Instruction("MOV", "I", "$", 2, "@", 2),
            brant.Instruction("JMP", "B", "$", -2, "$", 0), brant.Instruction("DAT", "F", "#", 0, "#", 0)]
    wide = [brant.Instruction(i.opcode, i.modifier, i.a_mode, i.a + 8000, i.b_mode, i.b - 8000) for i in bomb]
    imp = brant.Program([IMP])
    a = brant.battle([brant.Program(bomb), imp], rounds=20, seed=6)
    b = brant.battle([brant.Program(wide), imp], rounds=20, seed=6)
    assert (a.wins, a.ties) == (b.wins, b.ties) and a.wins[0] > 0


# A round to step through.

@pytest.mark.parametrize("keywords", [
    {"seed": 5}, {"seed": 17, "rules": "86"}, {"fixed_position": 3000}, {"seed": 2, "coresize": 800, "cycles": 900,
                                                                         "processes": 8, "max_length": 20},
])
def test_a_stepped_round_is_the_battles_round(folder, keywords):
    names = ("bomber.rdc", "replica.rdc", "imp.rdc")
    programs = [brant.load(str(folder / n)) for n in names]
    for some in (programs[:2], programs[1:], programs):
        record = brant.battle(some, rounds=1, rounds_detail=True, threads=1, **keywords).rounds[0]
        sim = brant.Simulator(some, **keywords)
        assert sim.positions == record.positions
        stepped = sim.run()
        assert (stepped.round, stepped.positions, stepped.first, stepped.survivors, stepped.cycles) == \
               (record.round, record.positions, record.first, record.survivors, record.cycles)
        assert sim.over and sim.alive == record.survivors and sim.cycle == record.cycles
        # The same positions given.
        again = brant.Simulator(some, positions=record.positions, **keywords).run()
        assert (again.survivors, again.cycles) == (record.survivors, record.cycles)


def test_a_stepped_round_is_brantms_round(folder):
    bomber, replica = (brant.load(str(folder / n)) for n in ("bomber.rdc", "replica.rdc"))
    for position in (150, 2345, 7800):
        cli = brantm(["-r", "1", "-F", str(position), "--rounds", "-", "bomber.rdc", "replica.rdc"], folder)
        fields = dict(f.split("=") for f in cli.stdout.splitlines()[0].split(" "))
        r = brant.Simulator([bomber, replica], positions=[0, position]).run()
        assert fields["cycle"] == str(r.cycles) and fields["survivors"] == ",".join(map(str, r.survivors))
        assert fields["positions"] == f"0,{position}" and fields["first"] == "0"


def test_each_step_tells_what_it_did():
    bomb = brant.Program([brant.Instruction("SPL", "B", "$", 2, "$", 0), brant.Instruction("DAT", "F", "#", 0, "#", 0),
                          brant.Instruction("MOV", "I", "$", -1, "$", 10)], name="bomb")
    imp = brant.Program([IMP], name="imp")
    sim = brant.Simulator([bomb, imp], positions=[100, 4000], first=1)
    assert (sim.cycle, sim.alive, sim.tasks(0), sim.tasks(1), sim.pspace(1)) == (1, [0, 1], [100], [4000], [])
    assert sim.cell(100) == bomb.instructions[0] and sim.cell(100 + 8000) == sim.cell(100 - 8000)
    assert sim.cell(0) == brant.Instruction("DAT", "F", "$", 0, "$", 0)
    s = sim.step()
    assert (s.program, s.address, s.instruction, s.cycle, s.died, s.over) == (1, 4000, IMP, 1, False, False)
    assert sim.cell(4001) == IMP and sim.tasks(1) == [4001]
    s = sim.step()  # SPL: the next cell and the target
    assert (s.program, s.address, s.instruction) == (0, 100, bomb.instructions[0])
    assert sim.tasks(0) == [101, 102] and sim.cycle == 2
    sim.step()
    s = sim.step()  # the bomber's task at 101 runs DAT and ends; its other task lives on
    assert (s.program, s.address, s.died) == (0, 101, False) and sim.tasks(0) == [102]
    sim.step()
    sim.step()  # MOV -1, 10 copies the DAT into 112
    assert sim.cell(112) == bomb.instructions[1]
    with pytest.raises(ValueError, match="program 2"):
        sim.tasks(2)


def test_a_round_of_one_death_ends_and_cannot_step_on():
    dat = brant.Program([brant.Instruction("DAT", "F", "#", 0, "#", 0)])
    sim = brant.Simulator([dat, brant.Program([IMP])], positions=[0, 10])
    s = sim.step()
    assert s.died and s.over and sim.over and sim.alive == [1] and sim.cycle == 1
    assert sim.run().survivors == [1]
    with pytest.raises(RuntimeError):
        sim.step()


@pytest.mark.parametrize("positions, first, message", [
    ([0, 0], 0, "positions[0]=0 and positions[1]=0: the programs overlap"),
    ([0, 2], 0, "positions[0]=0 and positions[1]=2: the programs overlap"),
    ([7999, 0], 0, "positions[0]=7999 and positions[1]=0: the programs overlap"),
    ([0, 8000], 0, "positions[1]=8000: outside the core"),
    ([0], 0, "positions: 1 given for 2 programs"),
    ([0, 100], 2, "first=2"),
])
def test_bad_positions_raise_naming_them(positions, first, message):
    three = brant.Program([IMP] * 3)
    with pytest.raises(ValueError, match=re.escape(message)):
        brant.Simulator([three, three], positions=positions, first=first)
    with pytest.raises(ValueError, match=re.escape("coresize=1")):
        brant.Simulator([three, three], coresize=1)


# Many battles in one call.

def test_battles_are_each_the_battle_alone(folder):
    bomber, replica, imp = (brant.load(str(folder / n)) for n in ("bomber.rdc", "replica.rdc", "imp.rdc"))
    lists = [[bomber, imp], [replica, bomber, imp], [imp], [imp, replica]]
    for keywords in ({"seed": 8}, {"fixed_series": True}, {"fixed_position": 1234, "rules": "86"}):
        many = brant.battles(lists, rounds=25, threads=3, rounds_detail=True, **keywords)
        assert len(many) == len(lists)
        for programs, r in zip(lists, many):
            alone = brant.battle(programs, rounds=25, threads=1, rounds_detail=True, **keywords)
            assert (r.wins, r.losses, r.ties, r.scores, r.seed, r.rounds_run) == \
                   (alone.wins, alone.losses, alone.ties, alone.scores, alone.seed, alone.rounds_run)
            assert [(x.positions, x.survivors, x.cycles) for x in r.rounds] == \
                   [(x.positions, x.survivors, x.cycles) for x in alone.rounds]
    assert brant.battles([]) == []
    with pytest.raises(ValueError, match="bomber"):
        brant.battles([[imp, imp], [bomber, imp]], max_length=1)



class MadeAsRead(collections.abc.Sequence):
    """A battle whose programs are made anew at each reading: each lives only as long as the list
    that reads it."""

    def __init__(self, *makers):
        self.makers = makers

    def __len__(self):
        return len(self.makers)

    def __getitem__(self, i):
        return self.makers[i]()


def test_battles_of_programs_made_as_they_are_read():
    # Each battle's programs are new objects, freed after the battle is read: a later one at the
    # address of one gone is still its own program.
    def imp():
        return brant.Program([brant.Instruction.parse("mov.i $0, $1")], name="imp")

    def stone():
        return brant.Program([brant.Instruction.parse(t) for t in
                              ("add.ab #4, $3", "mov.i $2, @2", "jmp.b $-2, $0", "dat.f #0, #0")], name="stone")

    lists = [MadeAsRead(imp, stone), MadeAsRead(stone, imp), MadeAsRead(stone, stone)] * 4
    many = brant.battles(lists, rounds=20, seed=3)
    for programs, r in zip(lists, many):
        alone = brant.battle(list(programs), rounds=20, seed=3)
        assert (r.wins, r.losses, r.ties) == (alone.wins, alone.losses, alone.ties)


def test_many_battles_run_whole_and_come_back_in_order(folder):
    # Many more battles than threads, long enough that their results become Python's objects while
    # later ones run: each is still the battle alone, in the order given; a progress function sees
    # every round once, and one that raises stops the run.
    bomber, replica, imp = (brant.load(str(folder / n)) for n in ("bomber.rdc", "replica.rdc", "imp.rdc"))
    kinds = [[bomber, imp], [replica, bomber], [imp, replica, bomber], [imp]]
    lists = [kinds[k % 4] for k in range(200)]
    seen = []
    many = brant.battles(lists, rounds=3, seed=5, threads=4, rounds_detail=True,
                         progress=lambda done, total: seen.append((done, total)))
    assert seen[-1] == (600, 600) and len(seen) < len(lists)
    for kind, programs in enumerate(kinds):
        alone = brant.battle(programs, rounds=3, seed=5, threads=1, rounds_detail=True)
        for r in many[kind::4]:
            assert (r.wins, r.losses, r.ties, r.seed, r.rounds_run, r.stopped) == \
                   (alone.wins, alone.losses, alone.ties, alone.seed, 3, False)
            assert [(x.positions, x.survivors, x.cycles) for x in r.rounds] == \
                   [(x.positions, x.survivors, x.cycles) for x in alone.rounds]

    def stop(done, total):
        raise KeyError("enough")

    with pytest.raises(KeyError):
        brant.battles(lists, rounds=3, seed=5, threads=4, progress=stop)
    # Stopped by Ctrl-C, the run leaves the interpreter as it was.
    timer = threading.Timer(0.25, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            brant.battles([[imp, imp]] * 400, rounds=5000, seed=1, threads=2)
    finally:
        timer.cancel()
    assert brant.battles(lists[:3], rounds=2, seed=5)[2].ties == brant.battle(kinds[2], rounds=2, seed=5).ties

# The module's stubs and docstrings.

def test_the_stubs_beside_the_module_name_everything_it_holds():
    import ast
    stubs = pathlib.Path(brant.__file__).with_name("brant.pyi")
    assert stubs.read_text() == (SOURCE / "mars" / "api" / "brant.pyi").read_text()
    tree = ast.parse(stubs.read_text())
    top = {n.name for n in tree.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))} | \
          {t.id for n in tree.body if isinstance(n, ast.AnnAssign) for t in [n.target]}
    public = {n for n in dir(brant) if not n.startswith("_")} | {"__version__"}
    assert public <= top
    for node in tree.body:
        if not isinstance(node, ast.ClassDef) or node.name == "AssemblyError":
            continue
        declared = {n.name for n in node.body if isinstance(n, ast.FunctionDef)} | \
                   {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        cls = getattr(brant, node.name)
        members = {n for n, v in vars(cls).items() if not n.startswith("_")}
        assert members <= declared, node.name


def test_every_function_and_property_has_a_docstring():
    undocumented = []
    for name in dir(brant):
        o = getattr(brant, name)
        if name.startswith("_") or not callable(o):
            continue
        if not (o.__doc__ or "").strip():
            undocumented.append(name)
        if isinstance(o, type):
            for member, v in vars(o).items():
                if member.startswith("_"):
                    continue
                doc = v.__doc__ if isinstance(v, property) else getattr(v, "__doc__", "")
                # pybind11 writes a method's signature first: a docstring follows it.
                if isinstance(v, property):
                    text = (doc or "").strip()
                else:
                    text = "\n".join((doc or "").strip().splitlines()[1:]).strip()
                if not text:
                    undocumented.append(f"{name}.{member}")
    assert undocumented == []
