"""Whole --prepare-only runs of the real program on a complete package: the finished layout, the settings, the
marker, and every refusal leaving the disk as it was."""

import os
import shutil
import stat
import subprocess
from pathlib import Path

from tavo_e2e import (EOL, MARKER, WINDOWS, InstallationTest, give_to_unprivileged_user, main, make_package,
                      package_door, run_program, run_setup, snapshot, winpath, write_manifest)


class Installation(InstallationTest):
    def test_installs_completely_and_a_second_run_changes_nothing(self):
        package = make_package(self.tmp)
        target = self.tmp / "Benutzer" / "Jürgen Weiß" / "Dokumente" / "Tessaroll TAVO-x64"
        before = snapshot(package.root)

        self.assert_ok(self.install(package, target), package)
        self.assert_installation(package, target)
        self.assertEqual(self.staging_leftovers(target), [])
        package.result_file.unlink()
        self.assertEqual(snapshot(package.root), before)

        installed = snapshot(target)
        self.assert_ok(self.install(package, target), package)
        self.assertEqual(snapshot(target), installed)
        package.result_file.unlink()
        self.assertEqual(snapshot(package.root), before)

    def test_what_the_setup_makes_has_the_modes_the_umask_allows_and_copies_keep_theirs(self):
        """The folders and the files that the setup writes itself (the marker) are made as any program makes
        them, 0777 or 0666 less the umask: never narrower (a staging folder kept private would stay so) nor
        wider. A copy keeps its source's mode."""
        if WINDOWS:
            self.skipTest("modes are POSIX's; Windows gives new entries the folder's inherited permissions")
        package = make_package(self.tmp)
        copied = [*package.source.rglob("*"), *package.payload.rglob("*"), package.root / "Anleitung.txt"]
        source_modes = {stat.S_IMODE(path.stat().st_mode) for path in copied if path.is_file()}
        self.assertEqual(source_modes, {0o644})
        written = {"TAVO-x64-installation.txt"}  # the settings are the template's copy, edited
        for umask in (0o022, 0o027):
            with self.subTest(umask=oct(umask)):
                target = self.tmp / f"Ziel-{umask:03o}"
                previous = os.umask(umask)
                try:
                    run = self.install(package, target)
                finally:
                    os.umask(previous)
                self.assert_ok(run, package)
                wrong = {}
                for dirpath, dirnames, filenames in os.walk(target):
                    for name in [".", *dirnames, *filenames]:
                        path = Path(dirpath) / name
                        rel = path.relative_to(target).as_posix()
                        mode = stat.S_IMODE(os.lstat(path).st_mode)
                        if path.is_dir():
                            expected = 0o777 & ~umask
                        else:
                            expected = 0o666 & ~umask if rel in written else 0o644
                        if mode != expected:
                            wrong[rel] = f"{mode:o}, not {expected:o}"
                self.assertEqual(wrong, {})
                for made in ["Backups", "Logs", "Presets", "Treiber", "App/Bin/tset.ini", *written]:
                    self.assertTrue((target / made).exists(), made)

    def test_read_only_package_installs_writable_files_and_stays_as_it_was(self):
        # As from a CD or some archives: every file of the package read-only, run by an ordinary user.
        package = make_package(self.tmp)
        target = self.tmp / "Ziel"
        give_to_unprivileged_user(self.tmp)
        for dirpath, dirnames, filenames in os.walk(package.root):
            for name in filenames:
                if name != package.exe.name:
                    os.chmod(Path(dirpath) / name, 0o444)
        for folder in (package.source, package.payload):
            for dirpath, dirnames, _ in os.walk(folder):
                os.chmod(dirpath, 0o555)
        before = snapshot(package.root)

        run = run_setup(package, "--prepare-only", "--target", winpath(target), env=self.env, unprivileged=True)
        self.assert_ok(run, package)
        self.assert_installation(package, target)
        not_writable = [str(path.relative_to(target)) for path in target.rglob("*")
                        if path.is_file() and not path.stat().st_mode & stat.S_IWUSR]
        self.assertEqual(not_writable, [])
        package.result_file.unlink()
        self.assertEqual(snapshot(package.root), before)

    def test_a_folder_that_refuses_new_folders_fails_before_anything_is_copied_and_the_log_says_what_to_do(self):
        # An ordinary user below a folder without write permission: the staging folder beside the target, or the
        # target's missing parent, cannot be made (EACCES; under Wine ERROR_ACCESS_DENIED).
        give_to_unprivileged_user(self.tmp)
        for case, below in (("staging folder", []), ("missing parent", ["Instrumente"])):
            with self.subTest(case):
                package = make_package(self.tmp, f"Paket-{len(below)}")
                closed = self.tmp / f"Geschlossen-{len(below)}"
                closed.mkdir()
                give_to_unprivileged_user(self.tmp)
                os.chmod(closed, 0o555)
                target = closed.joinpath(*below, "Tessaroll TAVO-x64")
                log = self.tmp / f"lauf-{len(below)}.log"
                run = run_setup(package, "--prepare-only", "--target", winpath(target), "--log", winpath(log),
                                env=self.env, unprivileged=True)
                self.assert_refused_folder(run, package, log, target, parent_missing=bool(below))
                self.assertEqual(list(closed.iterdir()), [])

    def test_leftover_staging_folder_with_the_same_process_id_does_not_block_the_target(self):
        # A crashed run leaves its staging folder; in a fresh PID namespace every run has process id 1.
        if WINDOWS:
            self.skipTest("process ids under Wine cannot be pinned")
        if subprocess.run(["unshare", "--pid", "--fork", "true"], capture_output=True).returncode != 0:
            self.skipTest("no PID namespace can be made here (needs root)")
        package = make_package(self.tmp)
        target = self.tmp / "Ziel"
        leftover = self.tmp / "Ziel.vorbereitung-1"
        (leftover / "App").mkdir(parents=True)
        (leftover / "App" / "halb.txt").write_bytes(b"from the crashed run")
        command = ["unshare", "--pid", "--fork", str(package.exe), "--prepare-only", "--target", str(target)]
        run = run_program(command, door=package_door(package), env=self.env, capture_output=True, timeout=600)
        self.assert_ok(run, package)
        self.assert_installation(package, target)
        self.assertEqual(self.staging_leftovers(target), ["Ziel.vorbereitung-1"])
        self.assertEqual((leftover / "App" / "halb.txt").read_bytes(), b"from the crashed run")

    def test_source_without_presets_gets_an_empty_presets_folder(self):
        package = make_package(self.tmp, presets=False)
        target = self.tmp / "Ziel"
        self.assert_ok(self.install(package, target), package)
        self.assert_installation(package, target)
        self.assertEqual(list((target / "Presets").iterdir()), [])

    def test_foreign_or_damaged_targets_are_refused_untouched(self):
        package = make_package(self.tmp)
        cases = {
            "no marker": ({"Eigenes/brief.txt": b"mine"}, b"Destination exists and will not be overwritten"),
            "empty marker": ({"TAVO-x64-installation.txt": b""}, b"Destination exists and will not be overwritten"),
            "marker with trailing blank": ({"TAVO-x64-installation.txt": b"TAVO-WIN10-X64-1.0.0 \n"},
                                           b"Destination exists and will not be overwritten"),
            "lower-case marker": ({"TAVO-x64-installation.txt": b"tavo-win10-x64-1.0.0\n"},
                                  b"Destination exists and will not be overwritten"),
            "original driver DLL": ({"TAVO-x64-installation.txt": MARKER,
                                     "App/Bin/TavoDrv.dll": (package.source / "App/Bin/TavoDrv.dll").read_bytes(),
                                     "App/Bin/tusbshim.dll": (package.payload / "tusbshim.dll").read_bytes()},
                                    b"Destination exists and will not be overwritten"),
            # The marker alone: everything else is missing, which is told before any digest is taken.
            "marker only": ({"TAVO-x64-installation.txt": MARKER}, b"Destination exists and will not be overwritten"),
        }
        package_before = snapshot(package.root)
        for name, (content, message) in cases.items():
            with self.subTest(name):
                target = self.tmp / "Ziele" / name
                for rel, data in content.items():
                    (target / rel).parent.mkdir(parents=True, exist_ok=True)
                    (target / rel).write_bytes(data)
                before = snapshot(target.parent)
                self.assert_refused(self.install(package, target), package, message)
                self.assertEqual(snapshot(target.parent), before)
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), package_before)

        file_target = self.tmp / "Ziele" / "eine Datei"
        file_target.write_bytes(b"not a folder")
        self.assert_refused(self.install(package, file_target), package,
                            b"Destination exists and will not be overwritten")
        self.assertEqual(file_target.read_bytes(), b"not a folder")

        if not WINDOWS:  # Windows file systems hold no FIFOs
            fifo_target = self.tmp / "Ziele" / "FIFO als Marker"
            fifo_target.mkdir()
            os.mkfifo(fifo_target / "TAVO-x64-installation.txt")
            self.assert_refused(self.install(package, fifo_target), package,
                                b"Destination exists and will not be overwritten")
            self.assertEqual(os.listdir(fifo_target), ["TAVO-x64-installation.txt"])

    def test_an_own_installation_with_a_part_gone_is_refused_and_the_log_names_what_is_missing(self):
        package = make_package(self.tmp)
        installed = self.tmp / "Ziele" / "installiert"
        self.assert_ok(self.install(package, installed), package)
        listed = next(rel for rel in package.software if rel.startswith("Tavo/"))

        def make_file(rel):
            return lambda target: (shutil.rmtree(target / rel), (target / rel).write_bytes(b"a file"))
        cases = {  # what is done to a copy of the installation, and what the log must name
            "App deleted": (lambda t: shutil.rmtree(t / "App"), '"App" missing'),
            "patched DLL deleted": (lambda t: (t / "App/Bin/TavoDrv.dll").unlink(), '"App/Bin/TavoDrv.dll" missing'),
            "a listed file deleted": (lambda t: (t / listed).unlink(), f'"{listed}" missing'),
            "settings deleted": (lambda t: (t / "App/Bin/tset.ini").unlink(), '"App/Bin/tset.ini" missing'),
            "Logs deleted": (lambda t: (t / "Logs").rmdir(), '"Logs" missing'),
            "Backups a file": (make_file("Backups"), '"Backups" not a folder'),
            "user guide deleted": (lambda t: (t / "Anleitung.txt").unlink(), '"Anleitung.txt" missing'),
            # The first and the last of what is checked in order: a list walked one short is caught.
            "a preset deleted": (lambda t: (t / "Presets/Werk/Bass 01.tvp").unlink(),
                                 '"Presets/Werk/Bass 01.tvp" missing'),
            "last payload program deleted": (lambda t: (t / "TAVO-Treiber-entfernen.exe").unlink(),
                                             '"TAVO-Treiber-entfernen.exe" missing'),
        }
        if not WINDOWS:  # Wine shows a Linux link to a file as a plain file
            cases["a listed file as a link"] = (
                lambda t: ((t / listed).unlink(), os.symlink(installed / listed, t / listed)), f'"{listed}" a link')
        package.result_file.unlink()
        package_before = snapshot(package.root)
        for name, (damage, named) in cases.items():
            with self.subTest(name):
                target = self.tmp / "Ziele" / name
                shutil.copytree(installed, target, symlinks=True)
                damage(target)
                before = snapshot(target.parent)
                log = self.tmp / f"{name}.log"
                self.assert_refused(self.install(package, target, "--log", winpath(log)), package,
                                    b"Destination exists and will not be overwritten")
                self.assertEqual(snapshot(target.parent), before)
                text = log.read_text(encoding="utf-8")
                self.assertIn(f"Existing target: {named}", text)
                self.assertIn("The target exists and is not this installation: 1 entry of the installation", text)
                package.result_file.unlink()
        self.assertEqual(snapshot(package.root), package_before)

    def test_a_failure_while_filling_leaves_only_the_staging_folder(self):
        package = make_package(self.tmp)
        # Seven valid lines, but one payload file is named twice and the remover is missing.
        (package.payload / "TAVO-Treiber-entfernen.exe").unlink()
        write_manifest(package.payload, ["TavoDrv.dll", "tusbshim.dll", "tset-template.ini", "device_binding.exe",
                                         "TAVO-starten.exe", "TAVO-Treiber-installieren.exe", "tusbshim.dll"])
        target = self.tmp / "neu" / "Ziel"
        log = self.tmp / "lauf.log"
        run = self.install(package, target, "--log", winpath(log))
        self.assertEqual(run.returncode, 1, run.stderr)
        report = package.result().split(EOL)
        self.assertEqual(report[0], b"ERROR")
        self.assertTrue(report[1].startswith(b"copy_file: "), report[1])
        self.assertIn(b"TAVO-Treiber-entfernen.exe", report[1])
        self.assertFalse(target.exists())
        leftovers = self.staging_leftovers(target)
        self.assertEqual(len(leftovers), 1)
        self.assertTrue((target.parent / leftovers[0] / "TAVO-Treiber-installieren.exe").exists())
        self.assertFalse((target.parent / leftovers[0] / "TAVO-x64-installation.txt").exists())
        # The log's last lines say what the staging folder is and that it may go.
        last = log.read_text(encoding="utf-8").splitlines()[-8:]
        note = (f'The staging folder "{winpath(target.parent / leftovers[0])}", where it is left, holds nothing '
                "of the user's, only what this run copied: it may be deleted")
        self.assertTrue(any(line.endswith(note) for line in last), last)

    def test_presets_that_is_a_file_fails_as_the_walk_of_it_and_is_no_link(self):
        package = make_package(self.tmp)
        shutil.rmtree(package.source / "Presets")
        (package.source / "Presets").write_bytes(b"not a folder")
        write_manifest(package.source, sorted(rel for rel in package.software if not rel.startswith("Presets/")))
        target = self.tmp / "Ziel"
        log = self.tmp / "lauf.log"
        run = self.install(package, target, "--log", winpath(log))
        self.assertEqual(run.returncode, 1, run.stderr)
        report = package.result().split(EOL)
        self.assertEqual(report[0], b"ERROR")
        self.assertTrue(report[1].startswith(b"recursive_directory_iterator::recursive_directory_iterator: "),
                        report[1])
        self.assertIn(b"Presets", report[1])
        self.assertIn("Presets\" is a file, not a folder", log.read_text(encoding="utf-8"))
        self.assertFalse(target.exists())

    def test_links_in_the_source_trees_are_refused(self):
        cases = [("App", "App", "Linked source folders are unsupported"),
                 ("Tavo/OS", "Tavo/OS/Module", "Linked source files are unsupported"),
                 ("Presets/Werk", "Presets/Werk", "Linked source files are unsupported")]
        for i, (link_in, points_at, message) in enumerate(cases):
            with self.subTest(link_in):
                package = make_package(self.tmp / str(i))
                real = self.tmp / str(i) / "woanders"
                shutil.move(str(package.source / points_at), real)
                os.symlink(real, package.source / points_at, target_is_directory=True)
                before = snapshot(package.root)
                target = self.tmp / str(i) / "Ziel"
                self.assert_refused(self.install(package, target), package, message.encode())
                self.assertFalse(target.exists())
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), before)

    def test_linked_file_in_the_source_is_refused(self):
        if WINDOWS:
            self.skipTest("Wine reports a Linux symbolic link to a file as a plain file")
        package = make_package(self.tmp)
        os.symlink(package.source / "Tavo/Liesmich.txt", package.source / "Tavo/OS/verweis.txt")
        self.assert_refused(self.install(package, self.tmp / "Ziel"), package, b"Linked source files are unsupported")


if __name__ == "__main__":
    main()
