# Builds the Python module brant for `pip install .`: setuptools asks CMake to configure the tree
# for the Python that runs it and to build the module alone, and packages what CMake built.
import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = Path(__file__).resolve().parent
MODULE_TARGET = "brant_python"  # the module's target in CMakeLists.txt
MODULE_OUTPUT_DIR = "python"  # where CMake puts it, in its build folder
STUBS = "brant.pyi"  # the module's type stubs, which CMake copies beside it


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        wanted = Path(self.get_ext_fullpath(ext.name)).resolve()
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir),
                     "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
                     "-DBRANT_PYTHON_REQUIRED=ON", f"-DPython3_EXECUTABLE={sys.executable}"]
        # CMAKE_BUILD_PARALLEL_LEVEL, where set, says how many jobs; else one a processor.
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", MODULE_TARGET, "-j", jobs], check=True)
        built = build_dir / MODULE_OUTPUT_DIR / wanted.name
        if not built.is_file():
            sys.exit(f"CMake built no {built}")
        wanted.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, wanted)
        # The type stubs CMake puts beside the module go beside it too.
        shutil.copyfile(built.parent / STUBS, wanted.parent / STUBS)


setup(
    # The version is the first line of VERSION, as CMake reads it.
    version=(SOURCE_DIR / "VERSION").read_text().splitlines()[0].strip(),
    # The module alone: no Python package of the tree's folders.
    py_modules=[],
    ext_modules=[Extension("brant", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # setuptools' own folders apart from CMake's build/.
    options={"build": {"build_base": "build-pip"}},
)
