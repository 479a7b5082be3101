# Prints where a Python module installed under a prefix goes, relative to that prefix, as this
# Python's sysconfig says: the folder of its packages there if it looks in one under the prefix,
# else the folder a Python installed under that prefix would look in.
import os
import sys
import sysconfig


def under(path, prefix):
    rel = os.path.relpath(os.path.normpath(path), prefix)
    return None if rel == ".." or rel.startswith("../") or os.path.isabs(rel) else rel


def module_dir(prefix):
    prefix = os.path.normpath(os.path.abspath(prefix))
    schemes = sysconfig.get_scheme_names()
    # Debian's own prefix (/usr) has its packages' folder, /usr/lib/python3/dist-packages.
    if "deb_system" in schemes and prefix == os.path.normpath(sys.base_prefix):
        rel = under(sysconfig.get_path("platlib", "deb_system"), prefix)
        if rel:
            return rel
    # Where this Python installs packages by default (Debian: /usr/local/lib/python3.X/dist-packages;
    # a virtual environment: its site-packages).
    rel = under(sysconfig.get_path("platlib"), prefix)
    if rel:
        return rel
    # Any other prefix: the folder of the plain POSIX layout there.
    return under(sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix}), prefix)


if __name__ == "__main__":
    print(module_dir(sys.argv[1]))
