"""Whole --prepare-only runs of the real program by where the target and the package lie: paths past MAX_PATH,
folders the ANSI code page cannot hold and their short names, a target inside the original software, a relative
or a default target, a program at a drive root."""

import os
import shutil
import subprocess

from tavo_e2e import (MARKER, OK_REPORT, PATCHED_DLL, SETTINGS, WINDOWS, WINE_RUN, InstallationTest, main,
                      make_package, package_door, parse_ini, run_program, run_setup, snapshot, tool, wine_documents,
                      winpath, write_manifest)


class TargetPlaces(InstallationTest):
    def install_with_long_paths(self, package, target, deep):
        # Without the LongPathsEnabled policy Windows refuses plain paths of MAX_PATH characters and more; the
        # door's "max_path" rule does the same under Wine (a Windows rule: POSIX has no such limit). Either way the
        # run must install.
        for rules in ("", "max_path") if WINDOWS else ("",):
            with self.subTest(rules=rules):
                env = dict(self.env, TAVO_DOOR=rules) if rules else self.env
                run = run_setup(package, "--prepare-only", "--target", winpath(target), env=env)
                self.assert_ok(run, package)
                self.assert_installation(package, target)
                self.assertEqual((target / "Tavo" / deep).read_bytes(), b"deep")
                package.result_file.unlink()
                shutil.rmtree(target)

    def add_deep_file(self, package):
        deep = "/".join(["Unterordner mit einem recht langen Namen"] * 6) + "/datei.bin"
        (package.source / "Tavo" / deep).parent.mkdir(parents=True)
        (package.source / "Tavo" / deep).write_bytes(b"deep")
        package.software["Tavo/" + deep] = b"deep"
        write_manifest(package.source, sorted(package.software))
        return deep

    def test_paths_longer_than_260_characters_install(self):
        package = make_package(self.tmp, door=True)
        deep = self.add_deep_file(package)
        target = self.tmp / "Ziel"
        self.assertGreater(len(winpath(target / "Tavo" / deep)), 260)
        self.install_with_long_paths(package, target, deep)

    def test_target_and_package_both_longer_than_260_characters_install(self):
        # The program's own folder, its result file, the marker, the settings file and the staging folder all
        # lie past MAX_PATH.
        long_folder = "/".join(["Ein Ordner mit einem ziemlich langen Namen"] * 6)
        package = make_package(self.tmp / "Pakete" / long_folder, door=True)
        deep = self.add_deep_file(package)
        target = self.tmp / "Ziele" / long_folder / "Tessaroll TAVO-x64"
        self.assertGreater(len(winpath(package.result_file)), 260)
        self.assertGreater(len(winpath(target / "App/Bin/tset.ini")), 260)
        self.install_with_long_paths(package, target, deep)

    def test_target_the_ansi_template_cannot_hold_is_refused_before_anything_is_written(self):
        if not WINDOWS:
            self.skipTest("natively a template without a byte-order mark is UTF-8 and holds every character")
        # Wine's ANSI code page is that of the Unix locale, 1252 here: no Polish, no Japanese letters.
        package = make_package(self.tmp)
        parent = self.tmp / "Ziele"
        parent.mkdir()
        before = snapshot(package.root)
        run = self.install(package, parent / "\u0141\u00f3d\u017a \u6771\u4eac \u00c6r\u00f8")
        self.assert_refused(run, package, b"Cannot configure editor")
        self.assertEqual(list(parent.iterdir()), [])
        package.result_file.unlink()
        self.assertEqual(snapshot(package.root), before)

    def settings_target(self, target):
        """The target as tset.ini names it, in Windows' spelling: the same in all six values."""
        ini = parse_ini((target / "App" / "Bin" / "tset.ini").read_bytes())
        forms = set()
        for section, key, folder in SETTINGS:
            value = ini[section][key]
            self.assertTrue(value.endswith("/" + folder + "/"), value)
            forms.add(value[:-len(folder) - 2].replace("/", "\\"))
        self.assertEqual(len(forms), 1, forms)
        return forms.pop()

    def opened_by(self, path: str) -> str:
        """The entry that a Windows path opens, by the long names of its elements (Wine's view)."""
        run = subprocess.run([WINE_RUN, str(tool("long_path_name")), path], env=self.env, capture_output=True,
                             timeout=120)
        return run.stdout.decode("utf-8").strip()

    def user_folder_the_code_page_cannot_hold(self):
        if not WINDOWS:
            self.skipTest("natively a template without a byte-order mark is UTF-8 and holds every character")
        # Wine's ANSI code page is that of the Unix locale, 1252 here: no Polish, no Japanese letters.
        user = self.tmp / "Benutzer" / "\u0141\u00f3d\u017a \u6771\u4eac"
        user.mkdir(parents=True)
        return user

    def test_target_below_a_folder_the_code_page_cannot_hold_is_named_by_its_short_name(self):
        user = self.user_folder_the_code_page_cannot_hold()
        package = make_package(self.tmp)
        target = user / "TAVO-x64"
        log = self.tmp / "lauf.log"
        self.assert_ok(self.install(package, target, "--log", winpath(log)), package)
        self.assertEqual((target / "TAVO-x64-installation.txt").read_bytes(), MARKER)
        form = self.settings_target(target)
        # Wine's short names are its own; the form holds in code page 1252 and opens the target.
        self.assertNotEqual(form, winpath(target))
        self.assertTrue(form.startswith(winpath(user.parent) + "\\") and form.endswith("\\TAVO-x64"), form)
        self.assertEqual(self.opened_by(form).lower(), winpath(target).lower())
        logged = log.read_text(encoding="utf-8")
        self.assertIn("Editor settings name the target by the 8.3 short names of the folders the encoding cannot "
                      f'hold, "{form}"', logged)

    def test_a_short_name_with_letters_of_the_code_page_is_written_as_windows_gives_it(self):
        # Windows gives short names with letters of the OEM code page where Wine's are ASCII: the door plays one,
        # and a link of that name stands for the name on the volume.
        user = self.user_folder_the_code_page_cannot_hold()
        os.symlink(user, user.parent / "\u00d3DZ~1", target_is_directory=True)
        package = make_package(self.tmp, door=True)
        target = user / "TAVO-x64"
        env = dict(self.env, TAVO_DOOR=f"short_name={user.name}:\u00d3DZ~1")
        run = run_setup(package, "--prepare-only", "--target", winpath(target), env=env)
        self.assert_ok(run, package)
        form = self.settings_target(target)
        self.assertEqual(form, winpath(user.parent / "\u00d3DZ~1" / "TAVO-x64"))
        self.assertTrue(os.path.samefile(user.parent / "\u00d3DZ~1" / "TAVO-x64", target))
        settings = (target / "App" / "Bin" / "tset.ini").read_bytes()
        self.assertIn(b"Tavo=" + winpath(user.parent).replace("\\", "/").encode("cp1252") +
                      b"/\xd3DZ~1/TAVO-x64/Tavo/\r\n", settings)  # in code page 1252

    def test_target_below_a_folder_without_a_short_name_is_refused_before_anything_is_written(self):
        user = self.user_folder_the_code_page_cannot_hold()
        package = make_package(self.tmp, door=True)
        before = snapshot(package.root)
        log = self.tmp / "lauf.log"
        env = dict(self.env, TAVO_DOOR="short_names=none")  # ReFS, or 8.3 names turned off
        run = run_setup(package, "--prepare-only", "--target", winpath(user / "TAVO-x64"), "--log", winpath(log),
                        env=env)
        self.assert_refused(run, package, b"Cannot configure editor")
        self.assertEqual(list(user.iterdir()), [])
        package.result_file.unlink()
        self.assertEqual(snapshot(package.root), before)
        self.assertIn(f'Failed: Cannot configure editor: the ANSI code page 1252 cannot hold "{user.name}" of the '
                      f'target "{winpath(user / "TAVO-x64")}", and the folder has no 8.3 short name',
                      log.read_text(encoding="utf-8"))

    def test_a_template_the_ini_readers_cannot_read_as_text_is_refused_before_anything_is_written(self):
        cases = {"empty": (b"", "the file is empty"),
                 "utf-16 without its mark": ("; TAVO\r\n[FileBrowser]\r\n".encode("utf-16-le"), "a NUL byte at offset 1")}
        for name, (template, reason) in cases.items():
            with self.subTest(name):
                package = make_package(self.tmp / name)
                (package.payload / "tset-template.ini").write_bytes(template)
                write_manifest(package.payload, sorted(p.name for p in package.payload.iterdir()
                                                       if p.name not in ("SHA256SUMS.txt", "Signatur.txt")))
                before = snapshot(package.root)
                target = self.tmp / name / "Ziel"
                log = self.tmp / name / "lauf.log"
                self.assert_refused(self.install(package, target, "--log", winpath(log)), package,
                                    b"Cannot configure editor")
                self.assertFalse(target.exists())
                self.assertEqual(self.staging_leftovers(target), [])
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), before)
                self.assertIn("cannot be read as text: " + reason, log.read_text(encoding="utf-8"))

    def test_target_inside_the_original_software_is_refused_before_anything_is_written(self):
        package = make_package(self.tmp)
        before = snapshot(package.root)
        for inside in ("Originalsoftware/App/Ziel", "Originalsoftware/Neu"):
            with self.subTest(inside):
                self.assert_refused(self.install(package, package.root / inside), package,
                                    b"Destination inside bundled original software")
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), before)

    def test_target_inside_the_original_software_by_another_way_is_refused(self):
        # Links, another drive letter, another spelling: the folders on disk decide, before anything is written.
        package = make_package(self.tmp)
        os.symlink(package.source / "Tavo", self.tmp / "tl", target_is_directory=True)
        os.symlink(package.source, self.tmp / "ol", target_is_directory=True)
        inside = b"Destination inside bundled original software"
        cases = [(winpath(self.tmp / "tl" / "Install"), inside),
                 (winpath(self.tmp / "ol" / "Neu" / "Install"), inside),
                 (winpath(self.tmp / "tl"), b"Destination exists and will not be overwritten")]
        if WINDOWS:
            drive = wine_documents().parents[3] / "dosdevices" / "q:"
            if drive.exists() or drive.is_symlink():
                drive.unlink()
            os.symlink(package.source / "Tavo", drive)
            self.addCleanup(drive.unlink)
            cases += [("Q:\\Install", inside), ("\\\\?\\" + winpath(package.source / "Neu"), inside),
                      (winpath(package.source / "TAVO" / "Install").upper(), inside)]
        before = snapshot(package.root)
        for target, message in cases:
            with self.subTest(target):
                run = run_setup(package, "--prepare-only", "--target", target, env=self.env)
                self.assert_refused(run, package, message)
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), before)
        self.assertEqual(sorted(p.name for p in self.tmp.iterdir()), ["Paket", "home", "ol", "tl"])

    def test_target_with_a_line_break_is_refused_before_anything_is_written(self):
        if WINDOWS:
            self.skipTest("Windows names hold no line breaks")
        # No Windows program can open a name with a control character: the command line is refused.
        package = make_package(self.tmp)
        before = snapshot(self.tmp)
        run = self.install(package, self.tmp / "neu" / "Ziel\nTavo=x")
        self.assertEqual(run.returncode, 2, run.stderr)
        self.assertIn(b"command line refused: a target that Windows programs cannot open", run.stderr)
        self.assertEqual(snapshot(self.tmp), before)

    def test_relative_target_is_taken_against_the_current_directory(self):
        package = make_package(self.tmp)
        work = self.tmp / "Arbeitsordner"
        work.mkdir()
        run = run_setup(package, "--prepare-only", "--target", "Relativ", cwd=work, env=self.env)
        self.assert_ok(run, package)
        self.assertTrue((work / "Relativ" / "TAVO-x64-installation.txt").exists())

    def test_default_target_is_in_the_documents_folder(self):
        package = make_package(self.tmp)
        if WINDOWS:
            documents = wine_documents()
            target = documents / "Tessaroll TAVO-x64"
            if target.exists():
                shutil.rmtree(target)
            self.addCleanup(shutil.rmtree, target, True)
        else:
            documents = self.home / "Dokumente Jürgen"
            documents.mkdir()
            (self.home / ".config").mkdir()
            (self.home / ".config" / "user-dirs.dirs").write_text('XDG_DOCUMENTS_DIR="$HOME/Dokumente Jürgen"\n')
            target = documents / "Tessaroll TAVO-x64"
        run = run_setup(package, "--prepare-only", env=self.env)
        self.assert_ok(run, package)
        self.assertEqual((target / "TAVO-x64-installation.txt").read_bytes(), MARKER)

    def test_a_fifo_as_user_dirs_file_does_not_hang_the_run(self):
        if WINDOWS:
            self.skipTest("the Windows build asks the shell for the Documents folder")
        package = make_package(self.tmp)
        (self.home / ".config").mkdir()
        (self.home / "Documents").mkdir()
        os.mkfifo(self.home / ".config" / "user-dirs.dirs")
        self.assert_ok(run_setup(package, "--prepare-only", env=self.env, timeout=60), package)
        self.assertEqual((self.home / "Documents" / "Tessaroll TAVO-x64" / "TAVO-x64-installation.txt").read_bytes(),
                         MARKER)

    def test_a_documents_folder_that_is_not_there_is_not_made(self):
        if WINDOWS:
            self.skipTest("the Windows build asks the shell for the Documents folder; the unit tests cover its absence")
        package = make_package(self.tmp)
        env = dict(self.env, HOME=str(self.tmp / "kein-Heim" / "benutzer"))
        env.pop("XDG_CONFIG_HOME")
        log = self.tmp / "lauf.log"
        run = run_setup(package, "--prepare-only", "--log", str(log), env=env)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(package.result(), b"ERROR\nDocuments folder unavailable\n")
        self.assertFalse((self.tmp / "kein-Heim").exists())
        self.assertIn("kein-Heim/benutzer/Documents\" is no folder, and it is not made: pass --target <folder>",
                      log.read_text())

    def test_program_at_a_drive_root(self):
        if not WINDOWS:
            self.skipTest("drive roots exist only in the Windows build")
        package = make_package(self.tmp)
        prefix = wine_documents().parents[3]
        drive = prefix / "dosdevices" / "t:"
        if drive.exists() or drive.is_symlink():
            drive.unlink()
        os.symlink(package.root, drive)
        self.addCleanup(drive.unlink)
        run = run_program([WINE_RUN, "T:\\TAVO-Setup.exe", "--prepare-only", "--target", "T:\\Ziel"],
                          door=package_door(package), capture_output=True, env=self.env, timeout=600)
        self.assertEqual(run.returncode, 0, (run.stderr, package.result()))
        self.assertEqual(package.result(), OK_REPORT)
        self.assertEqual((package.root / "Ziel" / "App/Bin/TavoDrv.dll").read_bytes(), PATCHED_DLL)

if __name__ == "__main__":
    main()
