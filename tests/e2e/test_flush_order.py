"""What a whole --prepare-only run writes is durable before the final rename makes it visible, and that at the
price of one flush of the storage's cache, not one per file.

The run's system calls are recorded through the test build's door (TAVO_DOOR record), names only, in order. On
Windows every file written gets a data flush (NtFlushBuffersFileEx) on its own handle as it is written, the
marker, written last, one full flush (FlushFileBuffers), then the final rename follows (through the staging
folder's handle, SetFileInformationByHandle). Where ntdll lacks NtFlushBuffersFileEx (Wine 8), or the volume
refuses its FLUSH_FLAGS_NO_SYNC (ReFS, shares; played by the door's documented rules), each data flush falls back
to a FlushFileBuffers right after it; those are told apart by their place. Natively one syncfs precedes the final
rename (the last renameat2). After the rename the target's parent folder is flushed, best effort."""

import os
import shutil

from tavo_e2e import (OK_REPORT, WINDOWS, InstallationTest, main, make_package, package_door, run_program,
                      setup_command, winpath)

RENAME_CALL = "SetFileInformationByHandle" if WINDOWS else "renameat2"
DATA_FLUSH = "NtFlushBuffersFileEx"
FULL_FLUSH = "FlushFileBuffers" if WINDOWS else "syncfs"


def last_index(calls: list, name: str) -> int:
    return len(calls) - 1 - calls[::-1].index(name)


def file_count(folder) -> int:
    return sum(len(files) for _, _, files in os.walk(folder))


class FlushOrder(InstallationTest):
    def recorded_run(self, documented=None):
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Neu" / "Ziel"
        record = self.tmp / "aufrufe.txt"
        self.log = self.tmp / "lauf.log"
        env = dict(self.env, TAVO_DOOR=f"record={winpath(record)}")
        if documented:
            env["TAVO_DOOR"] += ";" + documented
        run = run_program(setup_command(package, "--prepare-only", "--target", winpath(target), "--log",
                                        winpath(self.log)),
                          door=package_door(package), env=env, capture_output=True, timeout=900)
        self.assertEqual(run.returncode, 0, (run.stdout, run.stderr))
        self.assertEqual(package.result(), OK_REPORT)
        self.assert_installation(package, target)
        calls = record.read_text().split()
        self.assertIn(RENAME_CALL, calls)
        return calls, target

    def test_all_data_is_flushed_before_one_full_flush_before_the_final_rename(self):
        self.check_flushes(*self.recorded_run())

    def test_with_the_data_flush_of_windows(self):
        """As a user's Windows has NtFlushBuffersFileEx: no fallbacks on NTFS, a full flush for each file on a
        volume that refuses FLUSH_FLAGS_NO_SYNC."""
        if not WINDOWS:
            self.skipTest("natively one syncfs flushes everything")
        for rule, fallbacks in (("flush_ex=ntfs", False), ("flush_ex=no_sync_refused", True)):
            with self.subTest(rule):
                calls, target = self.recorded_run(rule)
                self.check_flushes(calls, target)
                before = calls[:last_index(calls, RENAME_CALL)]
                self.assertEqual(before.count(FULL_FLUSH) > 1, fallbacks, rule)
                shutil.rmtree(self.tmp / "Neu")
                shutil.rmtree(self.tmp / "Paket")

    def check_flushes(self, calls, target):
        rename = last_index(calls, RENAME_CALL)
        # The target's parent folder after the rename, which made an entry in it.
        self.assertIn(DATA_FLUSH if WINDOWS else "fsync", calls[rename + 1:], "the parent folder is not flushed")
        before = calls[:rename]
        self.assertIn(FULL_FLUSH, before, "no full flush before the final rename")
        full = last_index(before, FULL_FLUSH)
        if WINDOWS:
            # A FlushFileBuffers right after a data flush is that file's fallback, not a flush for all.
            fallbacks = [i for i, name in enumerate(before) if name == FULL_FLUSH and i > 0 and
                         before[i - 1] == DATA_FLUSH]
            alone = [i for i, name in enumerate(before) if name == FULL_FLUSH and i not in fallbacks]
            self.assertEqual(alone, [full], "not exactly one full flush, the last before the final rename")
            data = [i for i, name in enumerate(before) if name == DATA_FLUSH]
            # Every file of the installation had its data flushed (the marker in full), all before the full flush.
            self.assertGreaterEqual(len(data), file_count(target) - 1)
            self.assertLess(data[-1], full)
        else:
            self.assertEqual(before.count(FULL_FLUSH), 1)
        # Nothing of the installation is written between the full flush and the final rename: the only writes
        # there are the run log's (it lies elsewhere, outside it), at most one for each of its lines of that
        # moment (it is written in blocks, at the end of each step).
        writes = ("WriteFile", "write", "copy_file_range")
        lines = [line.lstrip() for line in self.log.read_text(encoding="utf-8").splitlines()]
        events = [line.split(" ", 1)[1] for line in lines]
        # The full flush: natively the syncfs before its line; on Windows the marker's, the step's last call.
        first = "Editor settings, user folders and marker: done" if WINDOWS else "Flush: "
        start = next(i for i, e in enumerate(events) if e.startswith(first))
        end = events.index("Rename attempt 1: done")
        log_writes = len([name for name in calls[full + 1:rename] if name in writes])
        self.assertTrue(0 < log_writes <= end - start, (log_writes, events[start:end]))


if __name__ == "__main__":
    main()
