"""The package tool on real packages: the manifests it writes pass the real setup, its check lists every problem
with the setup's own message and writes nothing, and (in the Linux build) its release archive unpacks to exactly
the tree that was checked."""

import hashlib
import os
import pty
import re
import select
import sys
import time
import unittest
import zipfile
from pathlib import Path

from setup_package import windows_program, write_manifest, write_record
from tavo_e2e import (PACKAGE_TOOL, SETUP, SHIPPED_PACKAGE_TOOL, SOURCE_DIR, TOOLS_DIR, WINDOWS, WINE_RUN,
                      InstallationTest, TempFolderTest, main, make_package, run_package_tool, run_program, run_setup,
                      sha256, software_files, snapshot, start_program, tool, winpath, write)

DEEP = "/".join(f"ein-recht-langer-ordnername-fuer-den-test-{i}" for i in range(7))
SPECIAL = ["Presets/Werk/Grüße/Fläche 01.tvp", "Tavo/日本語/データ.bin", "Tavo/mit Leerzeichen/a  b.txt",
           f"Tavo/{DEEP}/datei.txt"]


TOOL_NAME = "TAVO-Paket.exe" if WINDOWS else "tavo-package"
REMAKE = "Files changed after their manifest was made. If the changes are meant, make the manifest again:"
ANSI_NOTE = ("note: Dateien/tset-template.ini: ANSI text (8-bit, no byte-order mark): the setup can write into it only "
             "target folders whose letters the customer's ANSI code page holds; UTF-16LE with its byte-order mark "
             "(FF FE) holds every folder name")


def unsigned_note(path: str) -> str:
    meets = {"TAVO-Setup.exe": "SmartScreen warns customers of an unrecognized app when they start the downloaded "
                               "setup, and Windows names no publisher for it",
             "Dateien/TAVO-Treiber-installieren.exe": 'the elevation consent prompt shows every customer "Unknown '
                                                      'publisher" for it',
             "Dateien/device_binding.exe": "Windows names no publisher for it, and Smart App Control (Windows 11) may "
                                           "block it"}[path]
    note = f"note: {path}: no Authenticode signature: {meets}; sign it with the vendor's code-signing certificate"
    if path.startswith("Dateien/"):
        return note + " before running manifest --payload: signing changes its bytes, which the payload manifest lists"
    return note + " before running manifest: signing changes its bytes, which the package's record lists"


# What a check of a test package notes, in order: its stand-in programs carry no certificate table, and its
# template is ANSI text.
NOTES = [unsigned_note("Dateien/device_binding.exe"), unsigned_note("Dateien/TAVO-Treiber-installieren.exe"),
         ANSI_NOTE, unsigned_note("TAVO-Setup.exe")]


def lines(output: bytes) -> list:
    return output.decode("utf-8").splitlines()


def tool_package(parent: Path, name: str = "Paket", **options):
    """A package as a vendor checks and releases it. The native test build of the setup is no Windows program:
    there a windowed stand-in takes its place under the setup's name."""
    package = make_package(parent, name, **options)
    if not WINDOWS:
        package.exe.unlink()
        package.exe = package.root / "TAVO-Setup.exe"
        write(package.exe, windows_program(b"setup", subsystem=2))
        write_record(package.root)
    return package


def tree(root: Path) -> dict:
    """Every folder and file below root with the digest of its content."""
    entries = {}
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames:
            entries[(Path(dirpath) / name).relative_to(root).as_posix()] = "folder"
        for name in filenames:
            path = Path(dirpath) / name
            entries[path.relative_to(root).as_posix()] = sha256(path.read_bytes())
    return entries


class PackageTool(TempFolderTest):
    def tool(self, *args):
        return run_package_tool(*args, env=self.env)

    def package_with_special_names(self):
        package = tool_package(self.tmp)
        for rel in SPECIAL:
            write(package.source / rel, f"besonders: {rel}".encode("utf-8"))
        self.assertEqual(self.tool("manifest", winpath(package.source)).returncode, 0)
        return package

    def test_manifests_written_by_the_tool_pass_the_setup(self):
        package = make_package(self.tmp)
        for rel in SPECIAL:
            write(package.source / rel, f"besonders: {rel}".encode("utf-8"))
        (package.source / "SHA256SUMS.txt").unlink()
        (package.payload / "SHA256SUMS.txt").unlink()

        for args in (["manifest", winpath(package.source)], ["manifest", "--payload", winpath(package.payload)]):
            run = self.tool(*args)
            self.assertEqual(run.returncode, 0, (run.stdout, run.stderr))
        target = self.tmp / "Ziel"
        run = run_setup(package, "--prepare-only", "--target", winpath(target), env=self.env)
        self.assertEqual(run.returncode, 0, package.result())
        for rel in SPECIAL:
            self.assertEqual((target / rel).read_bytes(), f"besonders: {rel}".encode("utf-8"))

    def test_check_accepts_a_complete_package(self):
        package = self.package_with_special_names()
        run = self.tool("check", winpath(package.root))
        self.assertEqual(run.returncode, 0, (run.stdout, run.stderr))
        self.assertEqual(lines(run.stdout), NOTES + [f"the setup accepts the package {winpath(package.root)}"])

    def test_check_lists_every_problem_and_writes_nothing(self):
        package = tool_package(self.tmp)
        listed = next(line.split("  ")[0] for line in
                      (package.source / "SHA256SUMS.txt").read_text(encoding="utf-8").splitlines()
                      if line.endswith("  Tavo/Liesmich.txt"))
        (package.source / "Tavo/Liesmich.txt").write_bytes(b"changed after the manifest was made\n")
        computed = hashlib.sha256(b"changed after the manifest was made\n").hexdigest()
        recorded = sha256((package.payload / "SHA256SUMS.txt").read_bytes())
        payload_lines = (package.payload / "SHA256SUMS.txt").read_bytes().splitlines(keepends=True)
        payload_lines[2] = payload_lines[2][:65] + b"*" + payload_lines[2][66:]  # the binary marker form
        (package.payload / "SHA256SUMS.txt").write_bytes(b"".join(payload_lines))
        (package.root / "Anleitung.txt").unlink()
        before = snapshot(package.root)

        run = self.tool("check", winpath(package.root))
        self.assertEqual(run.returncode, 1, run.stderr)
        liesmich_line = sorted(software_files(120, True)).index("Tavo/Liesmich.txt") + 1
        found = lines(run.stdout)
        self.assertEqual(found[:2], [
            "Dateien/SHA256SUMS.txt line 3: Invalid payload manifest: binary-mode marker",
            f"Originalsoftware/Tavo/Liesmich.txt (SHA256SUMS.txt line {liesmich_line}): "
            f"Bundled software checksum mismatch: listed {listed}, computed {computed}"])
        self.assertEqual(found[2:], [
            "Anleitung.txt: User guide missing: the setup copies it into every installation",
            f"Dateien/SHA256SUMS.txt: Changed after the manifests were made: recorded {recorded}, computed "
            f"{sha256((package.payload / 'SHA256SUMS.txt').read_bytes())}",
            *NOTES,
            "4 problems: the setup refuses this package",
            REMAKE, f"  {TOOL_NAME} manifest {winpath(package.source)}",
            "Files changed after the manifests were made. If the changes are meant, make the payload's manifest "
            "again (it writes the package's record):",
            f"  {TOOL_NAME} manifest --payload {winpath(package.payload)}"])
        self.assertEqual(snapshot(package.root), before)

    def test_check_of_a_folder_that_is_no_package_says_so_once(self):
        for name, files in (("leer", []), ("Projekt", ["notizen.txt", "src/a.c", "App/Bin/x.dll"])):
            with self.subTest(name):
                folder = self.tmp / name
                folder.mkdir()
                for rel in files:
                    write(folder / rel, b"x")
                run = self.tool("check", winpath(folder))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(lines(run.stdout), [
                    f"{winpath(folder)}: Not a setup package: neither Originalsoftware nor Dateien found",
                    "1 problem: the setup refuses this package"])

    def test_a_refused_command_line_says_what_was_refused(self):
        cases = [(["bogus", "pkg"], 'unknown command "bogus"'), (["check"], "check: one folder needed, 0 given"),
                 (["check", "--verbose", "pkg"], 'check: unknown option "--verbose"')]
        if WINDOWS:
            cases.append((["release", "pkg", "out.zip"],
                          "release: archives are made by the Linux build of the package tool (tavo-package)"))
        for args, first_line in cases:
            with self.subTest(args):
                run = self.tool(*args)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(run.stdout, b"")
                said = lines(run.stderr)
                self.assertEqual(said[0], first_line)
                self.assertEqual(said[1], "Usage:")

    def test_check_names_the_problem_of_each_broken_package(self):
        def link_tree(tree):
            def make(package):
                real = package.root.parent / (package.root.name + "-" + tree + "-echt")
                (package.source / tree).rename(real)
                os.symlink(real, package.source / tree, target_is_directory=True)
            return make

        def wrong_original_dll(package):
            dll = package.source / "App/Bin/TavoDrv.dll"
            dll.write_bytes(b"MZ another build")
            self.assertEqual(self.tool("manifest", winpath(package.source)).returncode, 0)

        cases = [
            ("linked App", link_tree("App"), "Originalsoftware/App: Linked source folders are unsupported"),
            ("linked Tavo", link_tree("Tavo"), "Originalsoftware/Tavo: Linked source folders are unsupported"),
            ("linked Presets", link_tree("Presets"), "Originalsoftware/Presets: Linked source folders are unsupported"),
            ("wrong original DLL", wrong_original_dll,
             "Originalsoftware/App/Bin/TavoDrv.dll: Unsupported TavoDrv.dll version"),
            ("missing payload file", lambda p: (p.payload / "tusbshim.dll").unlink(),
             "Dateien/tusbshim.dll (SHA256SUMS.txt line 2): Cannot read input file: missing"),
            ("no original software", lambda p: (p.source).rename(p.root.parent / (p.root.name + "-Original")),
             "Originalsoftware: Bundled original software missing"),
        ]
        for i, (name, breaks, expected) in enumerate(cases):
            with self.subTest(name):
                package = tool_package(self.tmp, f"Paket-{i}")
                breaks(package)
                before = snapshot(package.root)
                run = self.tool("check", winpath(package.root))
                self.assertEqual(run.returncode, 1, (run.stdout, run.stderr))
                found = lines(run.stdout)
                self.assertTrue(any(line.startswith(expected) for line in found), found)
                self.assertRegex(found[-1], r"^\d+ problems?: the setup refuses this package$")
                if name == "missing payload file":  # once, by its manifest line; not again by the copy's check
                    self.assertEqual(found, [expected, *NOTES, "1 problem: the setup refuses this package"])
                if name == "linked App":  # by the manifest once for the whole tree, at its first line
                    self.assertEqual([f for f in found if "(SHA256SUMS.txt line" in f],
                                     ["Originalsoftware/App/Bin/Tavo.exe (SHA256SUMS.txt line 1): "
                                      "Linked source folders are unsupported"])
                self.assertEqual(snapshot(package.root), before)

    def test_a_refused_manifest_leaves_the_old_one(self):
        package = make_package(self.tmp)
        os.symlink("OS", package.source / "Tavo" / "Verweis", target_is_directory=True)
        old = (package.source / "SHA256SUMS.txt").read_bytes()
        before = snapshot(package.root)

        run = self.tool("manifest", winpath(package.source))
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(lines(run.stdout), ["Tavo/Verweis: Links are not allowed in a setup package",
                                             "1 problem; nothing written"])
        self.assertEqual((package.source / "SHA256SUMS.txt").read_bytes(), old)
        self.assertEqual(snapshot(package.root), before)

    def test_command_lines(self):
        cases = [([], 2), (["--help"], 0), (["check"], 2), (["pruefen", "x"], 2), (["manifest", "-x", "d"], 2),
                 (["manifest", "a", "b"], 2), (["release", "a", "b.zip"], 2 if WINDOWS else 1)]
        for args, status in cases:
            with self.subTest(args=args):
                run = self.tool(*[winpath(self.tmp / a) if a in ("a", "b.zip") else a for a in args])
                self.assertEqual(run.returncode, status, (run.stdout, run.stderr))
                self.assertEqual(b"Usage:" in (run.stdout if status == 0 else run.stderr), status != 1)


def listed(folder: Path) -> list:
    return [line.split("  ", 1)[1] for line in (folder / "SHA256SUMS.txt").read_text(encoding="utf-8").splitlines()]


def add_software(package, rel: str, data: bytes = b"neu"):
    write(package.source / rel, data)
    write_manifest(package.source, listed(package.source) + [rel])


def replace_payload(package, name: str, data: bytes):
    write(package.payload / name, data)
    write_manifest(package.payload, listed(package.payload))


# What customers would suffer, each caught before release: (title, change, a problem line the check must list).
# Names Windows itself cannot hold can only be made natively.
VENDOR_MISTAKES = [
    ("names equal but for letter case",
     lambda p: (add_software(p, "Tavo/LIESMICH.TXT"), add_software(p, "Tavo/Liesmich.TXT")),
     "Originalsoftware/Tavo/Liesmich.txt: Windows cannot tell this name from Originalsoftware/Tavo/LIESMICH.TXT "
     "(names differ only in letter case)"),
    ("folders equal but for letter case", lambda p: add_software(p, "tavo/os/x.bin"),
     "Originalsoftware/tavo: Windows cannot tell this name from Originalsoftware/Tavo (names differ only in letter case)"),
    ("a file added after the manifest", lambda p: write(p.source / "Tavo/neu.txt", b"neu"),
     "Originalsoftware/Tavo/neu.txt: Not listed in SHA256SUMS.txt"),
    ("a line twice", lambda p: write_manifest(p.source, listed(p.source) + ["Tavo/Liesmich.txt"]),
     "Originalsoftware/Tavo/Liesmich.txt (SHA256SUMS.txt line 121): Listed twice: also on line"),
    ("a file in Dateien besides the seven", lambda p: write(p.payload / "readme.txt", b"x"),
     "Dateien/readme.txt: Not one of the seven payload files"),
    ("a 32-bit payload program",
     lambda p: replace_payload(p, "device_binding.exe", windows_program(b"x", machine=0x14C, magic=0x10B)),
     "Dateien/device_binding.exe: Not a 64-bit Windows program: a 32-bit Windows program"),
    ("a Linux payload program", lambda p: replace_payload(p, "TAVO-starten.exe", b"\x7fELF\x02\x01\x01" + bytes(64)),
     "Dateien/TAVO-starten.exe: Not a 64-bit Windows program: no Windows program (no MZ header)"),
    ("a console setup program", lambda p: write(p.root / "TAVO-Setup.exe", windows_program(b"setup")),
     "TAVO-Setup.exe: Not a 64-bit Windows GUI program: a console program, a windowed (GUI) program needed"),
    ("a one-byte setup program", lambda p: write(p.root / "TAVO-Setup.exe", b"M"),
     "TAVO-Setup.exe: Not a 64-bit Windows GUI program: no Windows program (no MZ header)"),
] + ([] if WINDOWS else [
    ("a link deep in a tree", lambda p: os.symlink("../Liesmich.txt", p.source / "Tavo/OS/verweis.txt"),
     "Originalsoftware/Tavo/OS/verweis.txt: Links are not allowed in a setup package"),
    # Listed, such a name is refused by the setup's own check of the manifest, which names why.
    ("a device name", lambda p: add_software(p, "Tavo/con.txt"),
     'Originalsoftware/Tavo/con.txt (SHA256SUMS.txt line 121): Invalid software path: "con.txt": a device name'),
    ("a question mark", lambda p: add_software(p, "Tavo/Frage?.txt"),
     'Originalsoftware/Tavo/Frage?.txt (SHA256SUMS.txt line 121): Invalid software path: "Frage?.txt": a character'),
    ("a blank at the end", lambda p: add_software(p, "Tavo/ende. "),
     'Originalsoftware/Tavo/ende.  (SHA256SUMS.txt line 121): Invalid software path: "ende. ": a blank at its end'),
])


# The mistakes above that the setup itself refuses; it installs the others, which only the tool refuses.
SETUP_REFUSES = {"a link deep in a tree", "a device name", "a question mark", "a blank at the end"}
CUSTOMERS_SUMMARY = r"^\d+ problems?: customers would meet (it|them); a release refuses this package$"
SETUP_SUMMARY = r"^\d+ problems?: the setup refuses this package$"


def utf16(text: str, order: str) -> bytes:
    return text.encode("utf-16-le" if order == "le" else "utf-16-be")


TEMPLATE_TEXT = "[StaticPath]\r\nTavoBackups=C:/old/Backups/\r\n"
UTF8_TEMPLATE = ("; Grüße\r\n" + TEMPLATE_TEXT).encode("utf-8")
MISREAD = "Dateien/tset-template.ini: Settings template misread on Windows: "
REFUSED = "Dateien/tset-template.ini: Cannot configure editor: "
# Templates as a vendor's editor may save them: (title, bytes, the line the check says, or None when it passes,
# and the summary when it is a problem).
TEMPLATES = [
    ("UTF-16LE with its mark", b"\xff\xfe" + utf16(TEMPLATE_TEXT, "le"), None, None),
    ("ANSI", TEMPLATE_TEXT.encode("cp1252"), ANSI_NOTE, None),
    ("UTF-8 without a mark", UTF8_TEMPLATE, MISREAD + "UTF-8 without a byte-order mark", CUSTOMERS_SUMMARY),
    ("UTF-8 with a mark", b"\xef\xbb\xbf" + TEMPLATE_TEXT.encode(), MISREAD + "UTF-8 with a byte-order mark",
     CUSTOMERS_SUMMARY),
    ("UTF-16 without a mark", utf16(TEMPLATE_TEXT, "le"), REFUSED + "UTF-16 without a byte-order mark", SETUP_SUMMARY),
    ("empty", b"", REFUSED + "empty", SETUP_SUMMARY),
    ("UTF-16BE with its mark", b"\xfe\xff" + utf16(TEMPLATE_TEXT, "be"), REFUSED + "UTF-16BE", SETUP_SUMMARY),
]


def replace_line(folder: Path, number: int, text: str):
    """Puts text in place of line `number` (from 1) of the folder's manifest."""
    manifest = folder / "SHA256SUMS.txt"
    lines = manifest.read_text(encoding="utf-8").splitlines()
    lines[number - 1] = text
    manifest.write_bytes(("\n".join(lines) + "\n").encode("utf-8"))


def add_line(folder: Path, text: str):
    with open(folder / "SHA256SUMS.txt", "ab") as manifest:
        manifest.write(text.encode("utf-8") + b"\n")


def link_the_app_tree(package):
    real = package.root.parent / (package.root.name + "-App-echt")
    (package.source / "App").rename(real)
    os.symlink(real, package.source / "App", target_is_directory=True)


def link_a_file(package):
    os.symlink("../Liesmich.txt", package.source / "Tavo/OS/verweis.txt")
    write_manifest(package.source, listed(package.source) + ["Tavo/OS/verweis.txt"], record=False)


# Damaged packages: how each is damaged. Every failing line of a manifest is said by the setup's log (the first,
# where it stops) and by the tool's check (each), and the two must say the same of it.
DAMAGED = [
    ("a software file changed", lambda p: write(p.source / "App/Bin/Tavo.exe", b"MZ anders")),
    ("a payload file missing", lambda p: (p.payload / "tusbshim.dll").unlink()),
    ("a software line's layout", lambda p: replace_line(p.source, 3, "0" * 64 + " *" + "Tavo/x.dat")),
    ("a software path leaving its folder", lambda p: add_line(p.source, "0" * 64 + "  Tavo/../x.dat")),
    ("a payload name with a folder", lambda p: replace_line(p.payload, 7, "0" * 64 + "  Unter/tusbshim.dll")),
    ("a linked tree, said once", link_the_app_tree),
    ("two changed files", lambda p: (write(p.source / "App/Bin/Tavo.exe", b"MZ anders"),
                                     (p.payload / "device_binding.exe").write_bytes(b"MZ anders"))),
] + ([] if WINDOWS else [  # Wine shows a Linux link to a file as the file itself
    ("a linked file", link_a_file),
])

SETUP_LINE = re.compile(r'^ *\d+\.\d{3} (Software|Payload) manifest line (\d+)(?: "(.*)")?: (.*)$')
CHECK_LINE = re.compile(r"^(Originalsoftware|Dateien)/"
                        r"(?:(.*) \(SHA256SUMS\.txt line (\d+)\)|SHA256SUMS\.txt line (\d+)): (.*)$")
FOLDERS = {"Software": "Originalsoftware", "Payload": "Dateien"}


class OneVerdict(InstallationTest):
    """The setup and the package tool's check judge a manifest's lines by the same engine: what the setup's log
    says of the line where it stops, the check says of the same line, and the check goes on to the others."""

    def test_each_damaged_package_gets_the_same_verdict_from_check_and_setup(self):
        for i, (name, damage) in enumerate(DAMAGED):
            with self.subTest(name):
                package = make_package(self.tmp, f"Paket-{i}")
                damage(package)
                log = self.tmp / f"lauf-{i}.log"
                run = self.install(package, self.tmp / f"Ziel-{i}", "--log", winpath(log))
                self.assertEqual(run.returncode, 1, run.stderr)
                said = [(FOLDERS[m[1]], int(m[2]), m[3] or "", m[4]) for m in map(SETUP_LINE.match,
                        log.read_text(encoding="utf-8").splitlines()) if m and m[4] != "OK"]
                check = run_package_tool("check", winpath(package.root), env=self.env)
                self.assertEqual(check.returncode, 1, (check.stdout, check.stderr))
                found = [(m[1], int(m[3] or m[4]), m[2] or "", m[5])
                         for m in map(CHECK_LINE.match, lines(check.stdout)) if m]
                self.assertEqual(len(said), 1, said)  # the setup stops at its first failing line
                self.assertEqual(found[:1], said, lines(check.stdout))
                self.assertEqual(len(found), 2 if name == "two changed files" else 1, found)
                self.assertFalse((self.tmp / f"Ziel-{i}").exists())


class ConsoleCodePage(TempFolderTest):
    """The Windows tool writes UTF-8 and tells the console so while it runs; the console is the shell's, whose
    later programs expect the code page they had. Ended by Ctrl+C (the default handler calls ExitProcess, no
    destructor runs), it still puts the code page back. Under Wine on a terminal, with the tool held by its door
    at its first read (tests/tools/console_break.cpp sends the event). Wine delivers no Ctrl+Break to a console
    program: the same handler serves it, untested here."""

    @unittest.skipUnless(WINDOWS, "the console's code page is Windows'")
    def test_ctrl_c_puts_the_console_code_page_back(self):
        package = make_package(self.tmp)
        hold = self.tmp / "halt"
        hold.mkdir()
        result = self.tmp / "ergebnis.txt"
        env = dict(self.env, TAVO_DOOR=f"pause=ReadFile:1:{winpath(hold)}")
        controller, terminal = pty.openpty()
        process = start_program([WINE_RUN, str(tool("console_break")), "ctrl-c", winpath(hold), winpath(result),
                                 winpath(PACKAGE_TOOL), "check", winpath(package.root)],
                                door=True, env=env, stdin=terminal, stdout=terminal, stderr=terminal,
                                start_new_session=True)
        os.close(terminal)
        self.addCleanup(os.close, controller)
        deadline = time.monotonic() + 300
        while process.poll() is None and time.monotonic() < deadline:
            ready, _, _ = select.select([controller], [], [], 0.5)
            if ready:
                try:
                    os.read(controller, 65536)  # the terminal is drained, so that nobody blocks on it
                except OSError:
                    break
        if process.poll() is None:
            os.killpg(process.pid, 9)
        self.assertEqual(process.wait(timeout=60), 0, "the tool was not held, or no console")
        report = dict(line.partition("=")[::2] for line in result.read_text().splitlines())
        self.assertFalse((hold / "go").exists())
        self.assertEqual(report["code_page_before"], "437", report)
        self.assertEqual(report["code_page_after"], "437", report)


class VendorMistakes(TempFolderTest):
    def check_and_release(self, package, archive: Path):
        """Runs check and (natively) release; both refuse with the same lines, and nothing is written."""
        before = snapshot(package.root)
        check = run_package_tool("check", winpath(package.root), env=self.env)
        self.assertEqual(check.returncode, 1, (check.stdout, check.stderr))
        found = lines(check.stdout)
        self.assertEqual(snapshot(package.root), before)
        if not WINDOWS:
            release = run_package_tool("release", str(package.root), str(archive), env=self.env)
            self.assertEqual(release.returncode, 1, (release.stdout, release.stderr))
            said = lines(release.stdout)
            summary = next(i for i, line in enumerate(found) if line[0].isdigit())
            self.assertEqual(said[:summary], found[:summary], "check and release differ")
            self.assertFalse(archive.exists())
            self.assertEqual(snapshot(package.root), before)
        return found

    def test_check_and_release_refuse_each_mistake_naming_its_file(self):
        for i, (title, change, expected) in enumerate(VENDOR_MISTAKES):
            with self.subTest(title):
                package = tool_package(self.tmp, f"Paket-{i}")
                change(package)
                found = self.check_and_release(package, self.tmp / f"Paket-{i}.zip")
                self.assertTrue(any(line.startswith(expected) for line in found), found)
                summary = next(line for line in found if line[0].isdigit())
                if title in SETUP_REFUSES:
                    self.assertRegex(summary, r"^\d+ problems?: the setup refuses this package$")
                else:
                    self.assertRegex(summary, CUSTOMERS_SUMMARY)

    def test_the_setup_installs_what_only_the_tool_refuses(self):
        # What the tool says of these is true only if the setup goes through with them: it does.
        cases = [("a file added after the manifest", lambda p: write(p.source / "Tavo/neu.txt", b"neu")),
                 ("a file in Dateien besides the seven", lambda p: write(p.payload / "readme.txt", b"x")),
                 ("a UTF-8 template without a mark", lambda p: replace_payload(p, "tset-template.ini", UTF8_TEMPLATE))]
        for i, (title, change) in enumerate(cases):
            with self.subTest(title):
                package = make_package(self.tmp, f"Paket-{i}")
                change(package)
                target = self.tmp / f"Ziel-{i}"
                run = run_setup(package, "--prepare-only", "--target", winpath(target), env=self.env)
                self.assertEqual(run.returncode, 0, package.result())
        self.assertTrue((self.tmp / "Ziel-0" / "Tavo" / "neu.txt").exists())

    def test_the_advice_after_an_edit_names_the_command(self):
        package = tool_package(self.tmp, "Mein Paket")
        write(package.source / "Tavo/neu.txt", b"neu")
        write(package.payload / "tusbshim.dll", b"MZ another shim")
        found = self.check_and_release(package, self.tmp / "Paket.zip")
        quote = (lambda path: f'"{path}"') if WINDOWS else (lambda path: f"'{path}'")
        self.assertEqual(found[-3:], [REMAKE, f"  {TOOL_NAME} manifest --payload {quote(winpath(package.payload))}",
                                      f"  {TOOL_NAME} manifest {quote(winpath(package.source))}"])
        self.assertIn("Originalsoftware/Tavo/neu.txt: Not listed in SHA256SUMS.txt: the setup would install it "
                      "unchecked", found)

        # The commands as advised, read as this system's shell reads them, make the manifests anew.
        for command in found[-2:]:
            rest = command.strip()[len(TOOL_NAME) + 1:]
            if WINDOWS:  # cmd.exe: the folder in double quotes
                words, folder = rest.split(' "', 1)
                run = run_package_tool(*words.split(), folder.rstrip('"'), env=self.env)
            else:
                run = run_program(["sh", "-c", f"'{SHIPPED_PACKAGE_TOOL}' {rest}"], door=False, env=self.env,
                                  capture_output=True)
            self.assertEqual(run.returncode, 0, (command, run.stdout, run.stderr))
        check = run_package_tool("check", winpath(package.root), env=self.env)
        self.assertEqual(check.returncode, 0, check.stdout)

    def test_stray_entries_at_the_root_are_each_named(self):
        package = tool_package(self.tmp)
        installation = package.root / "Tessaroll TAVO-x64"
        write(installation / "TAVO-x64-installation.txt", b"TAVO-WIN10-X64-1.0.0\n")
        write(installation / "App/Bin/Tavo.exe", b"MZ editor")
        write(package.root / "Notizen.txt", b"noch zu tun")
        (package.root / "SHA256SUMS.txt").write_bytes((package.source / "SHA256SUMS.txt").read_bytes())
        write(package.root / "Ziel.vorbereitung-alt" / "x.txt", b"x")  # no process id: not the setup's
        found = self.check_and_release(package, self.tmp / "Paket.zip")
        root = "a package root holds only TAVO-Setup.exe, Anleitung.txt, Originalsoftware and Dateien"
        self.assertEqual(sorted(line for line in found if "Not part of a setup package" in line), [
            f"Notizen.txt: Not part of a setup package: {root}",
            f"SHA256SUMS.txt: Not part of a setup package: {root}",
            f"Tessaroll TAVO-x64: Not part of a setup package: an installation made by a test run of the setup; {root}",
            f"Ziel.vorbereitung-alt: Not part of a setup package: {root}"])
        self.assertRegex(found[-1], r"^4 problems: customers would meet them; a release refuses this package$")

    def test_each_template_that_windows_would_misread_is_refused(self):
        for i, (title, data, said, summary) in enumerate(TEMPLATES):
            with self.subTest(title):
                package = tool_package(self.tmp, f"Paket-{i}")
                replace_payload(package, "tset-template.ini", data)
                if summary is None:
                    check = run_package_tool("check", winpath(package.root), env=self.env)
                    self.assertEqual(check.returncode, 0, (check.stdout, check.stderr))
                    self.assertEqual(lines(check.stdout), [note for note in NOTES if note != ANSI_NOTE or said] +
                                     [f"the setup accepts the package {winpath(package.root)}"])
                    continue
                found = [line for line in self.check_and_release(package, self.tmp / f"Paket-{i}.zip")
                         if not line.startswith("note: ")]
                self.assertEqual(len(found), 2, found)
                self.assertTrue(found[0].startswith(said), found)
                self.assertRegex(found[1], summary)

    def test_a_signed_program_is_not_noted(self):
        package = tool_package(self.tmp)
        replace_payload(package, "device_binding.exe", windows_program(b"device binding", certificate=b"\x30" * 64))
        check = run_package_tool("check", winpath(package.root), env=self.env)
        self.assertEqual(check.returncode, 0, (check.stdout, check.stderr))
        self.assertEqual(lines(check.stdout), NOTES[1:] + [f"the setup accepts the package {winpath(package.root)}"])

    def test_a_test_runs_leftovers_are_noted_and_not_released(self):
        package = tool_package(self.tmp)
        write(package.root / "Setup-Ergebnis.txt", b"OK\n")
        write(package.root / "Ziel.vorbereitung-4711" / "App" / "x.txt", b"halb")
        notes = ["note: Setup-Ergebnis.txt: the result file of a test run of the setup; a release leaves it out",
                 "note: Ziel.vorbereitung-4711: a staging folder left by a test run of the setup, nothing of the "
                 "package; a release leaves it out"]
        check = run_package_tool("check", winpath(package.root), env=self.env)
        self.assertEqual(check.returncode, 0, (check.stdout, check.stderr))
        self.assertEqual(sorted(lines(check.stdout)[:-1]), sorted(notes + NOTES))
        if WINDOWS:
            return
        archive = self.tmp / "Paket.zip"
        release = run_package_tool("release", str(package.root), str(archive), env=self.env)
        self.assertEqual(release.returncode, 0, (release.stdout, release.stderr))
        self.assertEqual(sorted(lines(release.stdout)[:-3]), sorted(notes + NOTES))  # then what it wrote (three lines)
        with zipfile.ZipFile(archive) as zipped:
            names = zipped.namelist()
        self.assertFalse([n for n in names if n.startswith(("Setup-Ergebnis", "Ziel.vorbereitung"))], names)
        self.assertIn("TAVO-Setup.exe", names)


class ManifestAdvice(TempFolderTest):
    def test_a_manifest_of_the_wrong_kind_suggests_the_right_one(self):
        package = make_package(self.tmp)
        cases = [(["manifest", winpath(package.payload)],
                  # The seven payload files and the package's record beside them.
                  ["SHA256SUMS.txt: Bundled software incomplete: 8 files listed, at least 100 needed",
                   "1 problem; nothing written",
                   "The folder holds payload files; a payload folder's manifest is made with --payload:",
                   f"  {TOOL_NAME} manifest --payload {winpath(package.payload)}"]),
                 (["manifest", "--payload", winpath(package.source)],
                  "The folder holds the original software; its manifest is made without --payload:")]
        before = snapshot(package.root)
        for args, expected in cases:
            with self.subTest(args):
                run = run_package_tool(*args, env=self.env)
                self.assertEqual(run.returncode, 1, (run.stdout, run.stderr))
                found = lines(run.stdout)
                if isinstance(expected, list):
                    self.assertEqual(found, expected)
                else:
                    self.assertEqual(found[-2:], [expected, f"  {TOOL_NAME} manifest {winpath(package.source)}"])
                self.assertEqual(snapshot(package.root), before)


class DemoPackage(TempFolderTest):
    def test_a_second_run_on_the_same_folder_says_so(self):
        script = SOURCE_DIR / "scripts" / "make-demo-package.py"
        env = dict(self.env, TAVO_SETUP=str(SETUP), TAVO_TOOLS_DIR=str(TOOLS_DIR))
        work = self.tmp / "anderswo"
        work.mkdir()
        runs = [run_program([sys.executable, str(script), "demo"], door=True, cwd=work, env=env, capture_output=True)
                for _ in range(2)]
        self.assertEqual(runs[0].returncode, 0, runs[0].stderr)
        self.assertEqual(lines(runs[0].stdout), [f"made {work / 'demo' / 'Paket'}"])
        self.assertTrue((work / "demo" / "Paket" / "Dateien" / "SHA256SUMS.txt").is_file())
        self.assertEqual(runs[1].returncode, 1)
        self.assertEqual(runs[1].stdout, b"")
        self.assertEqual(lines(runs[1].stderr), [
            f"make-demo-package.py: {work / 'demo' / 'Paket'} exists already (an earlier run made it?); nothing "
            "changed. Delete it, or give another folder, to make a new demo package."])


@unittest.skipIf(WINDOWS, "releases are made with the Linux build")
class Release(TempFolderTest):
    def release_package(self):
        package = tool_package(self.tmp)
        for rel in SPECIAL:
            write(package.source / rel, f"besonders: {rel}".encode("utf-8"))
        (package.source / "Tavo" / "leerer Ordner").mkdir()
        run = run_package_tool("manifest", str(package.source))
        self.assertEqual(run.returncode, 0, run.stdout)
        return package

    def test_release_unpacks_to_the_checked_tree(self):
        package = self.release_package()
        archive = self.tmp / "Ausgabe" / "TAVO-Setup-Paket.zip"
        archive.parent.mkdir()
        run = run_package_tool("release", str(package.root), str(archive))
        self.assertEqual(run.returncode, 0, (run.stdout, run.stderr))
        digest = sha256(archive.read_bytes())
        self.assertEqual(sorted(p.name for p in archive.parent.iterdir()),
                         [archive.name, archive.name + ".sha256", archive.name + ".winget.yaml"])
        self.assertEqual((archive.parent / (archive.name + ".sha256")).read_text(), f"{digest}  {archive.name}\n")
        self.assertEqual(lines(run.stdout)[-2:], [
            f"SHA-256 {digest} (written to {archive}.sha256)",
            f"winget installer manifest {archive}.winget.yaml (fill in the archive's download address before "
            "submitting)"])
        # The catalogue's fields that a deployment needs: the archive's digest, the nested setup, how it runs
        # silently, where it installs and logs, and what its exit codes mean.
        entry = (archive.parent / (archive.name + ".winget.yaml")).read_text()
        for line in [f"  InstallerSha256: {digest.upper()}", "InstallerType: zip", "NestedInstallerType: exe",
                     "- RelativeFilePath: TAVO-Setup.exe", "  Silent: --prepare-only",
                     '  InstallLocation: --target "<INSTALLPATH>"', '  Log: --log "<LOGPATH>"',
                     "- InstallerReturnCode: 1", "- InstallerReturnCode: 2", "ManifestType: installer",
                     f'  InstallerUrl: "<download address of {archive.name}>"']:
            self.assertIn(line, entry.splitlines())

        unpacked = self.tmp / "entpackt"
        with zipfile.ZipFile(archive) as zipped:
            self.assertIn("TAVO-Setup.exe", zipped.namelist())
            for info in zipped.infolist():
                if not info.filename.isascii():
                    self.assertTrue(info.flag_bits & 0x800, info.filename)
            zipped.extractall(unpacked)
        self.assertEqual(tree(unpacked), tree(package.root))

    def test_an_archive_path_that_leads_into_the_package_is_refused(self):
        package = self.release_package()
        os.symlink(package.payload, self.tmp / "Ablage", target_is_directory=True)
        before = snapshot(package.root)
        for archive in (self.tmp / "Ablage" / "Paket.zip", package.root / "Paket.zip"):
            with self.subTest(str(archive)):
                run = run_package_tool("release", str(package.root), str(archive))
                self.assertEqual(run.returncode, 1, (run.stdout, run.stderr))
                self.assertIn(b"The archive must not lie inside the package folder", run.stderr)
                self.assertEqual(snapshot(package.root), before)

    def test_a_refused_package_writes_no_archive(self):
        cases = [("no user guide", lambda p: (p.root / "Anleitung.txt").unlink(), "Anleitung.txt: User guide missing"),
                 ("a name Windows cannot hold", lambda p: write(p.source / "Tavo/Notiz: neu.txt", b"x"),
                  "Originalsoftware/Tavo/Notiz: neu.txt: Windows cannot hold this name"),
                 ("a note at the root", lambda p: write(p.root / "Notiz.txt", b"x"),
                  "Notiz.txt: Not part of a setup package"),
                 ("no setup program", lambda p: (p.root / "TAVO-Setup.exe").unlink(),
                  "TAVO-Setup.exe: Setup program missing"),
                 ("a link outside the trees", lambda p: os.symlink("../TAVO-Setup.exe", p.payload / "Verweis"),
                  "Dateien/Verweis: Links are not allowed in a setup package")]
        base = self.tmp
        for title, change, expected in cases:
            with self.subTest(title):
                self.tmp = base / title.replace(" ", "-")
                self.tmp.mkdir()
                package = self.release_package()
                change(package)
                archive = self.tmp / "TAVO-Setup-Paket.zip"
                run = run_package_tool("release", str(package.root), str(archive))
                self.assertEqual(run.returncode, 1, (run.stdout, run.stderr))
                self.assertTrue(lines(run.stdout)[0].startswith(expected), run.stdout)
                self.assertEqual(sorted(p.name for p in self.tmp.iterdir()), ["Paket"])


if __name__ == "__main__":
    main()
