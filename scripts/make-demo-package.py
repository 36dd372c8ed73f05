#!/usr/bin/env python3
"""Makes a complete demo setup package in the given folder (see tests/e2e/setup_package.py), with the program
$TAVO_SETUP in its root and the stand-in from $TAVO_TOOLS_DIR. The package's
device-check tool and driver installer are the test build's recording stand-in: the check reports a missing
binding (exit code 3), the installer establishes it (exit code 0). Works from any current folder; relative
paths are taken against it."""

import os
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import setup_package  # noqa: E402

USAGE = ("usage: TAVO_SETUP=<setup program> TAVO_TOOLS_DIR=<folder of recording_tool> "
         "make-demo-package.py <folder>\n")


def refuse(text: str):
    sys.stderr.write(f"make-demo-package.py: {text}\n")
    sys.exit(1)


def main():
    if len(sys.argv) != 2 or not sys.argv[1]:
        sys.stderr.write(USAGE)
        sys.exit(2)
    missing = [name for name in ("TAVO_SETUP", "TAVO_TOOLS_DIR") if not os.environ.get(name)]
    if missing:
        sys.stderr.write(f"make-demo-package.py: {' and '.join(missing)} not set\n" + USAGE)
        sys.exit(2)
    parent = Path(sys.argv[1]).absolute()
    program = Path(os.environ["TAVO_SETUP"]).absolute()
    stand_in = Path(os.environ["TAVO_TOOLS_DIR"]).absolute() / ("recording_tool" + program.suffix)
    for what, path in (("the setup program (TAVO_SETUP)", program), ("the stand-in (in TAVO_TOOLS_DIR)", stand_in)):
        if not path.is_file():
            refuse(f"{what} not found: {path}; build it first (see README, Making a package)")
    root = parent / "Paket"
    if root.exists() or root.is_symlink():
        refuse(f"{root} exists already (an earlier run made it?); nothing changed. Delete it, or give another "
               "folder, to make a new demo package.")
    if parent.exists() and not parent.is_dir():
        refuse(f"{parent} is not a folder")
    package = setup_package.make_package(parent, "Paket", program=program,
                                         tools={"device_binding.exe": stand_in,
                                                "TAVO-Treiber-installieren.exe": stand_in})
    # The stand-in takes its exit code from the nearest "<name>.exitcode" above it.
    (parent / "device_binding.exitcode").write_text("3\n")
    (parent / "TAVO-Treiber-installieren.exitcode").write_text("0\n")
    print(f"made {package.root}")


if __name__ == "__main__":
    main()
