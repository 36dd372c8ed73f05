#!/usr/bin/env python3
"""Times a whole `tavo-setup --prepare-only` run beside the script a user would otherwise write (openssl dgst
-sha256 over the manifests' files, then cp -r of the trees), unsynced and durable (ending with sync), and beside
the floor of a durable copy that checks nothing (cp -r of the trees, then sync), in rotating rounds with a warm
page cache. Prints the medians, the ratios and the setup's peak RSS. By default two packages
are measured, one after the other: 2,000 files / 1 GiB and 20,000 files / 512 MiB.

    bench/prepare_only.py [--setup build/native/shipped-test-bin/tavo-setup] [--runs 5] [--work build/bench]
                          [--files N --size-mib M]
"""

import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))


def make_big_package(work: Path, setup: Path, files: int, total_bytes: int) -> Path:
    import setup_package  # noqa: E402
    package = setup_package.make_package(work, "Paket", program=setup)
    size = total_bytes // files
    block = os.urandom(1 << 20)
    names = []
    for i in range(files):
        rel = f"{['App/Lib', 'Tavo/Samples', 'Presets/Werk'][i % 3]}/gruppe-{i // 100:02d}/teil-{i:05d}.bin"
        path = package.source / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "wb") as out:
            left = size
            while left > 0:
                chunk = block[(i * 4096) % (1 << 19):][:left] if left < (1 << 19) else block[:min(left, 1 << 20)]
                out.write(chunk)
                left -= len(chunk)
            out.write(i.to_bytes(8, "little"))  # every file different
        names.append(rel)
    existing = [line.split("  ", 1)[1] for line in
                (package.source / "SHA256SUMS.txt").read_text(encoding="utf-8").splitlines()]
    all_names = sorted(set(existing) | set(names))
    with open(package.source / "SHA256SUMS.txt", "w", encoding="utf-8", newline="\n") as manifest:
        for rel in all_names:
            digest = hashlib.sha256((package.source / rel).read_bytes()).hexdigest()
            manifest.write(f"{digest}  {rel}\n")
    return package.root


def user_script(package: Path, target: Path, sync: bool = False) -> list:
    """What a user would otherwise run: check the manifests with openssl, then copy the trees (and, as a careful
    user would before calling it done, sync them to the disk)."""
    source = package / "Originalsoftware"
    return ["sh", "-c",
            'set -e; cd "$1/Dateien" && cut -c67- SHA256SUMS.txt | tr "\\n" "\\0" | xargs -0 openssl dgst -sha256 -r >/dev/null;'
            ' cd "$2" && cut -c67- SHA256SUMS.txt | tr "\\n" "\\0" | xargs -0 openssl dgst -sha256 -r >/dev/null;'
            ' mkdir -p "$3" && cp -r "$2/App" "$2/Tavo" "$2/Presets" "$3/"' + ('; sync' if sync else ''),
            "user-script", str(package), str(source), str(target)]


def durable_copy(package: Path, target: Path) -> list:
    """The floor: the trees copied and synced to the disk, nothing checked."""
    return ["sh", "-c", 'set -e; mkdir -p "$2" && cp -r "$1/App" "$1/Tavo" "$1/Presets" "$2/"; sync',
            "durable-copy", str(package / "Originalsoftware"), str(target)]


def timed(command) -> float:
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def big_package_arguments(work_name: str) -> argparse.ArgumentParser:
    """The options of a benchmark on the big package: the setup program, runs, work folder, files and bytes."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--setup", default=str(ROOT / "build" / "native" / "shipped-test-bin" / "tavo-setup"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--work", default=str(ROOT / "build" / work_name))
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--size-mib", type=int, default=1024)
    return parser


def fresh_big_package(args) -> Path:
    """The big package, made anew in an emptied work folder."""
    work = Path(args.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return make_big_package(work, Path(args.setup), args.files, args.size_mib << 20)


def peak_rss_kib(command) -> int:
    """The command's peak resident set size, as GNU time reports it."""
    run = subprocess.run(["/usr/bin/time", "-f", "%M", *command], check=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    return int(run.stderr.strip().splitlines()[-1])


def measure(args, files: int, size_mib: int):
    args.files, args.size_mib = files, size_mib
    package = fresh_big_package(args)
    work = package.parent
    count = sum(len(f) for _, _, f in os.walk(package / "Originalsoftware"))
    size = sum((Path(d) / f).stat().st_size for d, _, fs in os.walk(package / "Originalsoftware") for f in fs)
    print(f"package: {count} files, {size / (1 << 20):.0f} MiB in {package}", flush=True)

    target = work / "Ziel"
    setup = [str(package / "tavo-setup"), "--prepare-only", "--target", str(target)]
    contenders = [("tavo-setup", setup), ("script", user_script(package, target)),
                  ("script+sync", user_script(package, target, True)), ("cp+sync", durable_copy(package, target))]
    times = {name: [] for name, _ in contenders}
    for run in range(args.runs + 1):  # the first round only warms the page cache
        # Each round starts with another contender, so that none always follows the same one.
        shift = run % len(contenders)
        for name, command in contenders[shift:] + contenders[:shift]:
            shutil.rmtree(target, ignore_errors=True)
            subprocess.run(["sync"], check=True)
            seconds = timed(command)
            if name == "tavo-setup" and not (package / "Setup-Ergebnis.txt").read_text().startswith("OK"):
                sys.exit("setup failed: " + (package / "Setup-Ergebnis.txt").read_text())
            if run > 0:
                times[name].append(seconds)
            print(f"run {run}: {name:12s} {seconds:6.2f} s{'  (warm-up)' if run == 0 else ''}", flush=True)
    shutil.rmtree(target, ignore_errors=True)
    rss = peak_rss_kib(setup)
    shutil.rmtree(target, ignore_errors=True)

    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, median in medians.items():
        print(f"median {name:12s} {median:.2f} s")
    print(f"ratio to the durable copy floor (cp -r + sync):            {medians['tavo-setup'] / medians['cp+sync']:.3f}")
    print(f"ratio to the durable script (openssl dgst + cp -r + sync): {medians['tavo-setup'] / medians['script+sync']:.3f}")
    print(f"ratio to the unsynced script (openssl dgst + cp -r):      {medians['tavo-setup'] / medians['script']:.3f}")
    print(f"peak RSS of tavo-setup: {rss / 1024:.1f} MiB", flush=True)


def main():
    parser = big_package_arguments("bench")
    parser.set_defaults(runs=5)
    args = parser.parse_args()
    if any(arg.startswith(("--files", "--size-mib")) for arg in sys.argv[1:]):
        measure(args, args.files, args.size_mib)  # this package only
        return
    for files, size_mib in ((2000, 1024), (20000, 512)):
        measure(args, files, size_mib)


if __name__ == "__main__":
    main()
