"""`pip install .` (pyproject.toml, setup.py): a clean export of the tree, installed offline with
Debian's tools into a virtual environment that sees the system's packages, gives a module that
imports from that environment, carries the version of VERSION and runs a battle."""
import importlib.util
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

SOURCE = pathlib.Path(os.environ["SOURCE_DIR"])
# The Debian packages that the offline install needs beyond the module's own build, by module.
NEEDED = {"venv": "python3-venv", "ensurepip": "python3-venv", "setuptools": "python3-setuptools",
          "wheel": "python3-wheel"}


def missing():
    """Why the install cannot be tried here, or None."""
    for module, package in NEEDED.items():
        if importlib.util.find_spec(module) is None:
            return f"{sys.executable} has no {module} (Debian: {package})"
    for program in ("git", "cmake"):
        if shutil.which(program) is None:
            return f"{program} is not on the PATH"
    if subprocess.run(["git", "-C", str(SOURCE), "rev-parse"], capture_output=True).returncode != 0:
        return f"{SOURCE} is not a git checkout: there is no clean export of it"
    return None


def export(to):
    """The files that git tracks, as the working tree holds them: what git archive gives once they
    are committed, and nothing that a build or an earlier install left in the tree."""
    listed = subprocess.run(["git", "-C", str(SOURCE), "ls-files", "-z"], capture_output=True, check=True)
    for name in filter(None, listed.stdout.decode().split("\0")):
        source = SOURCE / name
        if not os.path.lexists(source):
            continue  # deleted and not yet committed
        (to / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, to / name, follow_symlinks=False)


def tail(result):
    return "\n".join((result.stdout + result.stderr).splitlines()[-40:])


@pytest.mark.skipif(missing() is not None, reason=str(missing()))
def test_pip_installs_the_module_offline_from_a_clean_export():
    with tempfile.TemporaryDirectory() as d:
        top = pathlib.Path(d)
        tree, venv = top / "tree", top / "venv"
        export(tree)
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
        python = str(venv / "bin" / "python")
        # Nothing of this build or of the machine's pip configuration: no module on PYTHONPATH, no
        # configured index or links, no cache; two compile jobs, beside the other tests.
        env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "PIP_"))}
        env.update(PIP_CONFIG_FILE=os.devnull, PIP_NO_CACHE_DIR="1", CMAKE_BUILD_PARALLEL_LEVEL="2",
                   PYTHONDONTWRITEBYTECODE="1")
        installed = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "."],
                                   cwd=tree, env=env, capture_output=True, text=True)
        assert installed.returncode == 0, tail(installed)

        (top / "imp.rdc").write_text((SOURCE / "examples" / "imp.rdc").read_text())
        used = subprocess.run([python, "-c", "import brant, sysconfig\n"
                               "print(brant.__version__)\n"
                               "print(brant.__file__.startswith(sysconfig.get_path('platlib') + '/'))\n"
                               "import os; print(os.path.isfile(os.path.join(os.path.dirname(brant.__file__), 'brant.pyi')))\n"
                               "print(brant.battle([brant.load('imp')] * 2, rounds=2).ties)\n"],
                              cwd=top, env=env, capture_output=True, text=True)
        assert used.returncode == 0, used.stderr
        version = (SOURCE / "VERSION").read_text().splitlines()[0].strip()
        assert used.stdout.splitlines() == [version, "True", "True", "[2, 2]"]
