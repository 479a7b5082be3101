"""examples/python/dask_round_robin.py: a round robin on a local Dask cluster of two workers
prints the table brantm --round-robin prints for the same programs, rounds and seed."""
import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

SOURCE = pathlib.Path(os.environ["SOURCE_DIR"])
EXAMPLES = SOURCE / "examples"
SCRIPT = EXAMPLES / "python" / "dask_round_robin.py"
BRANTM = os.environ["BRANTM_EXE"]


@pytest.mark.parametrize("rounds, seed, names", [
    (30, 5, ["bomber.rdc", "replica.rdc", "imp.rdc", "equates.rdc"]),
    (7, 1234567, ["imp.rdc", "bomber.rdc"]),
])
def test_the_table_is_brantms(rounds, seed, names):
    with tempfile.TemporaryDirectory() as d:
        for name in names:
            (pathlib.Path(d) / name).write_text((EXAMPLES / name).read_text())
        args = ["--rounds", str(rounds), "--seed", str(seed), *names]
        dask = subprocess.run([sys.executable, str(SCRIPT), *args], cwd=d, capture_output=True, text=True,
                              timeout=300)
        cli = subprocess.run([BRANTM, "--round-robin", "-r", str(rounds), "-g", str(seed), *names], cwd=d,
                             capture_output=True, text=True)
        assert cli.returncode == 0, cli.stderr
        assert dask.returncode == 0, dask.stderr
        assert dask.stdout == cli.stdout
        assert sorted(os.listdir(d)) == sorted(names)
