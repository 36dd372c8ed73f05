"""Runs as a deployment tool makes them, and what a later run tells of an earlier one.

A run that nobody can answer (under Wine the door plays a service's session 0 or a window station without a
display; natively standard input is the null device) ends at once without --prepare-only; a service account
(LocalSystem, played by the door) without --target gets no installation in the system profile's Documents
folder. Each ends before anything is written, with its reason and the next step in the log. A target that holds
another version's installation is refused with both versions named."""

import subprocess

from tavo_e2e import (EOL, OK_REPORT, WINDOWS, InstallationTest, main, make_package, package_door, run_program,
                      setup_command, snapshot, wine_documents, winpath)


class Unattended(InstallationTest):
    def run_logged(self, package, *args, door=None, stdin=None):
        log = self.logs / "lauf.log"  # beside the test's folder, whose snapshots it would change
        env = dict(self.env, TAVO_DOOR=door) if door else self.env
        run = run_program(setup_command(package, *args, "--log", winpath(log)), door=package_door(package), env=env,
                          stdin=stdin, capture_output=True, timeout=600)
        return run, log.read_text(encoding="utf-8")

    def test_a_run_that_nobody_can_answer_ends_at_once_without_a_box(self):
        package = make_package(self.tmp, door=WINDOWS)
        target = self.tmp / "Ziel"
        before = snapshot(self.tmp)
        if WINDOWS:
            cases = {"session 0": ("session=0", "the run is in session 0, where services run and no user sees"),
                     "hidden window station": ("window_station=hidden", "the run's window station has no visible")}
        else:
            cases = {"standard input the null device": (None, "standard input is the null device")}
        for name, (door, reason) in cases.items():
            with self.subTest(name):
                run, log = self.run_logged(package, "--target", winpath(target), door=door, stdin=subprocess.DEVNULL)
                self.assertEqual(run.returncode, 2, log)
                self.assertIn(f"Not confirmed: {reason}", log)
                self.assertIn("An unattended run needs --prepare-only and --target <folder>", log)
                self.assertIn("Exit status 2 (nobody can answer the confirmation; no box, no result file)", log)
                self.assertNotIn("Confirmation", log)
                self.assertEqual(snapshot(self.tmp), before)  # no result file, no target

    def test_a_service_account_without_target_installs_nothing_into_its_documents_folder(self):
        if not WINDOWS:
            self.skipTest("service accounts are Windows' own; natively root has a home of its own")
        package = make_package(self.tmp, door=True)
        default = wine_documents() / "Tessaroll TAVO-x64"
        self.assertFalse(default.exists())
        run, log = self.run_logged(package, "--prepare-only", door="account=system")
        self.assert_refused(run, package, b"Documents folder unavailable")
        self.assertIn("the run is the service account LocalSystem, whose Documents folder", log)
        self.assertIn("pass --target <folder>", log)
        self.assertFalse(default.exists())
        # With a target of the administrator's choice the same account installs.
        run, log = self.run_logged(package, "--prepare-only", "--target", winpath(self.tmp / "Ziel"),
                                   door="account=system")
        self.assertEqual(run.returncode, 0, log)
        self.assertEqual(package.result(), OK_REPORT)

    def test_a_target_of_another_version_is_refused_with_both_versions_and_what_to_do(self):
        package = make_package(self.tmp)
        cases = {"another version": (b"TAVO-WIN10-X64-0.9.2\r\nOriginal software preserved.\r\n",
                                     'the installation of another version: its marker says "TAVO-WIN10-X64-0.9.2", '
                                     'this package installs '
                                     '"TAVO-WIN10-X64-1.0.0"'),
                 "no marker": (None, 'no installation marker "TAVO-x64-installation.txt": not an installation of '
                                     'this package')}
        for name, (marker, why) in cases.items():
            with self.subTest(name):
                target = self.tmp / name / "Ziel"
                (target / "Presets").mkdir(parents=True)
                if marker is not None:
                    (target / "TAVO-x64-installation.txt").write_bytes(marker)
                before = snapshot(target)
                run, log = self.run_logged(package, "--prepare-only", "--target", winpath(target))
                self.assert_refused(run, package, b"Destination exists and will not be overwritten")
                self.assertIn(f"The target exists and is not this installation: {why}", log)
                self.assertIn("What the user can do: choose another folder with --target, or rename the existing "
                              "folder", log)
                self.assertEqual(snapshot(target), before)


if __name__ == "__main__":
    main()
