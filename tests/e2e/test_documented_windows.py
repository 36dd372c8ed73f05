"""Whole runs of TAVO-Setup.exe under Wine with the door's "Windows as documented" rules on (items of TAVO_DOOR),
for what a user's Windows does and Wine does not show."""

import os
import re
from pathlib import Path

from tavo_e2e import (EOL, WINDOWS, InstallationTest, main, make_package, package_door, run_package_tool,
                      run_program, setup_command, skip_module, winpath)

# Reparse tags: links (name surrogates, unknown tags) and the data tags of files stored elsewhere or differently.
LINK_TAGS = {"symlink": 0xA000000C, "mount point": 0xA0000003, "unknown": 0x00000099}
DATA_TAGS = {"cloud": 0x9000001A, "cloud 3": 0x9000301A, "dedup": 0x80000013, "wof": 0x80000017}


# The program retries a held rename every 250 ms for 60 s; its pauses are skipped (TAVO_DOOR skip_pauses), so
# that a hold is a count of refused attempts and its clock moves on by the pauses alone.
ATTEMPTS_PER_SECOND = 4


def rename_attempts(log) -> list:
    """The log's rename attempts, without their times."""
    events = [re.sub(r"^ *\d+\.\d{3} ", "", line) for line in Path(log).read_text(encoding="utf-8").splitlines()]
    return [event for event in events if event.startswith("Rename attempt ")]


class DocumentedWindows(InstallationTest):
    def run_with_rules(self, package, target, rules: str, log):
        env = dict(self.env, TAVO_DOOR=f"{rules};skip_pauses")
        return run_program(setup_command(package, "--prepare-only", "--target", winpath(target), "--log",
                                         winpath(log)), door=package_door(package), env=env, capture_output=True,
                           timeout=600)

    def assert_held(self, log, refused: int, code: int, passed: bool):
        attempts = rename_attempts(log)
        expected = [f"Rename attempt {n}: failed, system code {code} " for n in range(1, refused + 1)]
        self.assertEqual([a[:len(e)] for a, e in zip(attempts, expected)], expected, attempts[:3])
        self.assertEqual(attempts[refused:], [f"Rename attempt {refused + 1}: done"] if passed else [], attempts[-3:])

    def test_scanner_holding_the_staging_folder_delays_the_rename_but_the_run_completes(self):
        for code in (5, 32):  # ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION
            with self.subTest(code=code):
                package = make_package(self.tmp, f"Paket-{code}", door=True)
                target = self.tmp / f"Ziel-{code}"
                log = self.tmp / f"lauf-{code}.log"
                # Held for 1.5 s: six attempts refused, the seventh passes.
                run = self.run_with_rules(package, target, f"rename_hold={code}:6", log)
                self.assert_ok(run, package)
                self.assert_installation(package, target)
                self.assert_held(log, 6, code, passed=True)
                self.assertEqual(self.staging_leftovers(target), [])

    def test_a_scanner_holding_the_files_for_twenty_seconds_is_waited_for(self):
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Ziel"
        log = self.tmp / "lauf.log"
        held = 20 * ATTEMPTS_PER_SECOND
        run = self.run_with_rules(package, target, f"rename_hold=32:{held}:OneDrive.exe", log)
        self.assert_ok(run, package)
        self.assert_installation(package, target)
        self.assert_held(log, held, 32, passed=True)  # the rename passed only once the hold was over
        self.assertEqual(self.staging_leftovers(target), [])

    def test_a_scanner_holding_the_files_past_sixty_seconds_fails_the_run_and_the_staging_folder_stays(self):
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Ziel"
        log = self.tmp / "lauf.log"
        run = self.run_with_rules(package, target, f"rename_hold=5:{70 * ATTEMPTS_PER_SECOND}:MsMpEng.exe", log)
        self.assertEqual(run.returncode, 1, (run.stdout, run.stderr, package.result()))
        self.assertTrue(package.result().startswith(b"ERROR" + EOL + b"Cannot finalize installation: "),
                        package.result())
        # The run gave up only at the end of the wait: an attempt at 0 s and every 250 ms up to 60 s.
        self.assert_held(log, 60 * ATTEMPTS_PER_SECOND + 1, 5, passed=False)
        self.assertFalse(target.exists())
        # The complete staging folder stays beside the target: it is the installation that could not be published.
        leftovers = self.staging_leftovers(target)
        self.assertEqual(len(leftovers), 1, leftovers)
        os.rename(target.parent / leftovers[0], target)
        self.assert_installation(package, target)

    def test_a_scanner_holding_each_new_folder_for_a_moment_is_waited_for(self):
        # Every new folder (and the target, once renamed into place) refuses three opens that do not share
        # deletion; the run waits at each new folder's first open and never needs more than an identity of the
        # target.
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Ziel"
        log = self.tmp / "lauf.log"
        run = self.run_with_rules(package, target, "new_folder_hold=3", log)
        self.assert_ok(run, package)
        self.assert_installation(package, target)
        self.assertEqual(self.staging_leftovers(target), [])
        staging = re.escape(f'Folder "{winpath(target)}.vorbereitung-') + r'\d+"'
        text = log.read_text(encoding="utf-8")
        self.assertRegex(text, staging + r" held by another program \(.*\): opened at attempt 4 after waiting 300 ms")
        # The published target is confirmed by its identity alone, which the holder does not refuse.
        self.assertNotIn(f'Folder "{winpath(target)}" held', text)

    def test_a_new_folder_held_past_the_wait_fails_the_run_naming_the_staging_folder(self):
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Ziel"
        log = self.tmp / "lauf.log"
        run = self.run_with_rules(package, target, "new_folder_hold=1000", log)
        self.assertEqual(run.returncode, 1, (run.stdout, run.stderr, package.result()))
        self.assertIn(b".vorbereitung-", package.result())
        staging = re.escape(f'Folder "{winpath(target)}.vorbereitung-') + r'\d+"'
        # 10 s of 100 ms pauses: the attempt at 0 s and one after each pause.
        self.assertRegex(log.read_text(encoding="utf-8"),
                         staging + r" held by another program \(.*\): still held after 101 attempts and 10000 ms")
        self.assertFalse(target.exists())

    def test_a_protected_documents_folder_fails_before_anything_is_copied_and_the_log_says_what_to_do(self):
        # Controlled folder access: Documents and the folders below it refuse new folders of unknown programs.
        for case, below in (("staging folder", []), ("missing parent", ["Instrumente"])):
            with self.subTest(case):
                package = make_package(self.tmp, f"Paket-{len(below)}", door=True)
                documents = self.tmp / f"Benutzer-{len(below)}" / "Documents"
                documents.mkdir(parents=True)
                target = documents.joinpath(*below, "Tessaroll TAVO-x64")
                log = self.tmp / f"lauf-{len(below)}.log"
                run = self.run_with_rules(package, target, "protected_folder=Documents", log)
                self.assert_refused_folder(run, package, log, target, parent_missing=bool(below))
                self.assertEqual(list(documents.iterdir()), [])

    def test_package_check_refuses_linked_reparse_points_and_accepts_data_tags(self):
        # The tree "Tavo" itself, a folder and a file below it.
        places = [("Tavo", "Linked source folders are unsupported"), ("OS", "Linked source files are unsupported"),
                  ("Liesmich.txt", "Linked source files are unsupported")]
        package = make_package(self.tmp, door=True)
        for tag_name, tag in {**LINK_TAGS, **DATA_TAGS}.items():
            for name, message in places:
                with self.subTest(tag=tag_name, entry=name):
                    env = dict(self.env, TAVO_DOOR=f"reparse={name}:{tag:#010x}")
                    run = run_package_tool("check", winpath(package.root), env=env, door=True)
                    found = run.stdout.decode("utf-8", "replace").splitlines()
                    if tag_name in LINK_TAGS:
                        self.assertEqual(run.returncode, 1, (found, run.stderr))
                        self.assertIn(f"Originalsoftware/Tavo: {message}", found)
                    else:
                        self.assertEqual(run.returncode, 0, (found, run.stderr))
                        problems = [line for line in found if not line.startswith("note: ")]
                        self.assertEqual(problems, [f"the setup accepts the package {winpath(package.root)}"])


if __name__ == "__main__":
    if not WINDOWS:
        skip_module("the rules play Windows, for the Windows build")
    main()
