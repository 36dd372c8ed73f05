#!/usr/bin/env python3
"""Times `tavo-package check` on a package of 20,000 files / 512 MiB (made as in bench/prepare_only.py), for one
or more builds of the tool (say two to compare before and after a change), beside `openssl dgst -sha256` over
the same files, in alternating runs with a warm page cache. Prints each median and its ratio to openssl's.

    bench/package_check.py [--tool build/native/bin/tavo-package ...] [--runs 7] [--work build/bench-check]
                           [--files 20000 --size-mib 512] [--reuse]
"""

import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "bench"))
from prepare_only import big_package_arguments, fresh_big_package  # noqa: E402


def timed_check(command) -> float:
    """The check's time; it lists the test package's notes and exits 0, or 1 where the stand-in programs are
    refused, which this benchmark does not judge."""
    start = time.perf_counter()
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if "(SHA256SUMS.txt line" in run.stdout or run.returncode not in (0, 1):
        sys.exit(f"check failed on a manifest line: {run.stdout}{run.stderr}")
    return seconds


def main():
    parser = big_package_arguments("bench-check")
    parser.set_defaults(files=20000, size_mib=512)
    parser.add_argument("--tool", action="append")
    parser.add_argument("--reuse", action="store_true", help="the package that an earlier run made in the work folder")
    args = parser.parse_args()
    tools = args.tool or [str(ROOT / "build" / "native" / "bin" / "tavo-package")]
    package = Path(args.work).resolve() / "Paket" if args.reuse else fresh_big_package(args)
    source = package / "Originalsoftware"
    print(f"package: {package}")
    commands = {f"check {i + 1} ({tool})": [tool, "check", str(package)] for i, tool in enumerate(tools)}
    commands["openssl dgst -sha256"] = ["sh", "-c", 'cd "$1" && cut -c67- SHA256SUMS.txt | tr "\\n" "\\0" | '
                                        'xargs -0 openssl dgst -sha256 -r >/dev/null', "openssl", str(source)]
    times = {name: [] for name in commands}
    for run in range(args.runs + 1):  # the first round only warms the page cache
        shift = run % len(commands)
        names = list(commands)
        for name in names[shift:] + names[:shift]:
            seconds = timed_check(commands[name])
            if run > 0:
                times[name].append(seconds)
            print(f"run {run}: {name} {seconds:6.2f} s{'  (warm-up)' if run == 0 else ''}", flush=True)
    openssl = statistics.median(times["openssl dgst -sha256"])
    for name, values in times.items():
        median = statistics.median(values)
        print(f"median {name}: {median:.2f} s, {median / openssl:.2f} x openssl")


if __name__ == "__main__":
    main()
