#!/usr/bin/env python3
"""What a second run on a finished installation costs for looking at it: every listed file, payload file and
folder the installation must hold is looked for (presence only), then the driver DLLs are hashed. Runs the setup
once into a fresh target, then again on the same target, and takes the step "Checking the existing target" from
the second run's log. Prints the medians and the step's share of a first run (goal: under 10 %).

    bench/existing_target.py [--setup build/native/shipped-test-bin/tavo-setup] [--runs 7] [--files 2000] [--size-mib 1024]
"""

import re
import shutil
import statistics
import subprocess
import sys
import time

from prepare_only import big_package_arguments, fresh_big_package

STEP = re.compile(r"Checking the existing target: done \((\d+\.\d+) s\)")


def main():
    args = big_package_arguments("bench-existing").parse_args()
    package = fresh_big_package(args)
    target = package.parent / "Ziel"
    log = package.parent / "zweiter-lauf.log"
    setup = [str(package / "tavo-setup"), "--prepare-only", "--target", str(target)]
    firsts, seconds, steps = [], [], []
    for run in range(args.runs + 1):  # the first round only warms the page cache
        shutil.rmtree(target, ignore_errors=True)
        subprocess.run(["sync"], check=True)
        start = time.perf_counter()
        subprocess.run(setup, check=True)
        first = time.perf_counter() - start
        start = time.perf_counter()
        subprocess.run(setup + ["--log", str(log)], check=True)
        second = time.perf_counter() - start
        match = STEP.search(log.read_text(encoding="utf-8"))
        if not match or not (package / "Setup-Ergebnis.txt").read_text().startswith("OK"):
            sys.exit("the second run did not accept the installation")
        step = float(match.group(1))
        print(f"round {run}: first run {first:6.2f} s, second run {second:6.2f} s, looking at the target {step:.3f} s"
              f"{'  (warm-up)' if run == 0 else ''}", flush=True)
        if run > 0:
            firsts.append(first)
            seconds.append(second)
            steps.append(step)
    shutil.rmtree(target, ignore_errors=True)
    first, second, step = statistics.median(firsts), statistics.median(seconds), statistics.median(steps)
    print(f"median first run:  {first:.2f} s")
    print(f"median second run: {second:.2f} s (the package's checks, then the look at the target)")
    print(f"median look at the existing target: {step:.3f} s = {100 * step / first:.1f} % of a first run "
          "(goal: under 10 %)")


if __name__ == "__main__":
    main()
