"""The shipped programs have no test switches. What bends the test build's door (TAVO_DOOR: fail, pause, record;
and the Windows build's documented rules among its items) changes nothing in a run of the shipped setup: no fault, no pause, no
record, the same installation as a clean run. The programs of bin/ do not even hold those names.

The shipped setup run here (shipped-test-bin/) is bin/'s program with the fixture driver DLLs' digests linked in:
the two files differ in the digests alone, which is checked too.

The programs built from the shipped layers carry no debugging information and no build folder's name: that
information lies beside each in <program>.debug, which the program names in its .gnu_debuglink."""

import os
import shutil
import subprocess
import time
import zlib
from pathlib import Path
from unittest import mock

from setup_package import ORIGINAL_DLL, PATCHED_DLL, sha256
from tavo_e2e import (BUILD_DIR, DOOR_SETTINGS, OK_REPORT, PACKAGE_TOOL, SETUP, SHIPPED_PACKAGE_TOOL, SHIPPED_SETUP,
                      SOURCE_DIR, WINDOWS, InstallationTest, main, make_package, package_door, run_package_tool,
                      run_program, run_setup, setup_command, snapshot, start_program, winpath)

BIN_SETUP = Path(os.environ.get("TAVO_BIN_SETUP", SETUP.parent.parent / "bin" / SETUP.name))
BIN_PACKAGE_TOOL = Path(os.environ.get("TAVO_BIN_PACKAGE", BIN_SETUP.parent / PACKAGE_TOOL.name))
CREATE_FOLDER = "CreateDirectoryW" if WINDOWS else "mkdirat"
TIMEOUT = 600


def section_names(program: Path) -> list:
    """The names of a program's sections, as objdump lists them (long PE names resolved)."""
    objdump = shutil.which("x86_64-w64-mingw32-objdump" if WINDOWS else "objdump")
    if objdump is None:
        raise AssertionError("objdump is missing: scripts/install-deps installs it")
    listing = subprocess.run([objdump, "-h", str(program)], check=True, stdout=subprocess.PIPE, text=True).stdout
    return [line.split()[1] for line in listing.splitlines() if line.split() and line.split()[0].isdigit()]


def debug_link_crc_at(data: bytes, debug_file: Path) -> int:
    """The offset of the CRC-32 in the program's .gnu_debuglink: the debug file's name, a NUL, padding to four
    bytes, the CRC."""
    name = debug_file.name.encode() + b"\0"
    at = data.find(name)
    if at < 0 or data.find(name, at + 1) >= 0:
        raise AssertionError(f"not one .gnu_debuglink naming {debug_file.name}")
    return at + (len(name) + 3) // 4 * 4


def pe_header(data: bytes) -> int:
    return int.from_bytes(data[0x3C:0x40], "little")


def contents_digests_blanked(data: bytes, debug_file: Path) -> bytes:
    """A program with what is computed from its bytes blanked (no time: the PE header's time stamp is 0): the
    debug file's CRC in the .gnu_debuglink, the ELF build-id (a digest of the link) and the PE checksum."""
    data = bytearray(data)
    crc = debug_link_crc_at(data, debug_file)
    data[crc:crc + 4] = bytes(4)
    if data[:4] == b"\x7fELF":
        note = data.find(b"\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0")  # NT_GNU_BUILD_ID, 20 bytes
        if note >= 0:
            data[note + 16:note + 36] = bytes(20)
    elif data[:2] == b"MZ":
        header = pe_header(data)
        data[header + 24 + 64:header + 24 + 68] = bytes(4)  # CheckSum
    return bytes(data)


def encodings(name: str) -> list:
    """A name as a program may hold it: narrow, and as the Windows build's wide strings."""
    return [name.encode("ascii"), name.encode("utf-16-le")]


class ShippedHasNoTestSwitches(InstallationTest):
    def settings(self, *, fail=False, pause=None, record=None, documented=False) -> dict:
        """The run's environment with the door bent: every call failing from the first on, a pause at the first
        folder made, a record of the calls; a documented rule plays a volume without free space."""
        door = []
        if fail:
            door.append("fail=1:5:persistent")
        if pause:
            door.append(f"pause={CREATE_FOLDER}:1:{winpath(pause)}")
        if record:
            door.append(f"record={winpath(record)}")
        if documented:
            door.append("free_space=0")
        env = dict(self.env)
        if door:
            env["TAVO_DOOR"] = ";".join(door)
        return env

    def start(self, package, target, env) -> subprocess.Popen:
        # The shipped setup is given the settings on purpose here: the test shows that it ignores them.
        return start_program(setup_command(package, "--prepare-only", "--target", winpath(target)),
                             door=package_door(package), ignored_door=True, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)

    def test_the_settings_bend_the_test_build(self):
        # What the shipped run below is given does change a run of the test build: it fails, or pauses and records.
        package = make_package(self.tmp, door=True)
        target = self.tmp / "Ziel"
        failing = {"fail": self.settings(fail=True)}
        if WINDOWS:  # the rules are the Windows build's
            failing["documented"] = self.settings(documented=True)
        for name, env in failing.items():
            with self.subTest(name):
                failed = self.start(package, target, env)
                failed.communicate(timeout=TIMEOUT)
                self.assertNotEqual(failed.returncode, 0)
                self.assertNotEqual(package.result(), OK_REPORT)
                self.assertFalse(target.exists())

        hold, record = self.tmp / "halt", self.tmp / "aufrufe.txt"
        hold.mkdir()
        held = self.start(package, target, self.settings(pause=hold, record=record))
        deadline = time.monotonic() + TIMEOUT  # a bound for a broken run, not a measured time
        while not (hold / "paused").exists() and held.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue((hold / "paused").exists(), held.poll())
        (hold / "go").touch()
        out, err = held.communicate(timeout=TIMEOUT)
        self.assertEqual(held.returncode, 0, (out, err, package.result()))
        self.assertIn(CREATE_FOLDER, record.read_text().split())

    def test_the_shipped_setup_runs_as_without_them(self):
        package = make_package(self.tmp)
        target = self.tmp / "Ziel"
        clean = self.start(package, target, self.env)
        out, err = clean.communicate(timeout=TIMEOUT)
        self.assertEqual(clean.returncode, 0, (out, err, package.result()))
        self.assert_installation(package, target)
        installed = snapshot(target)
        os.rename(target, self.tmp / "Ziel-sauber")
        package.result_file.unlink()

        hold, record = self.tmp / "halt", self.tmp / "aufrufe.txt"
        hold.mkdir()
        bent = self.start(package, target, self.settings(fail=True, pause=hold, record=record, documented=True))
        out, err = bent.communicate(timeout=TIMEOUT)  # a pause would never end: nobody lets it go
        self.assertEqual(bent.returncode, 0, (out, err, package.result()))
        self.assert_ok(bent, package)
        self.assertEqual(snapshot(target), installed)
        self.assertEqual(os.listdir(hold), [])
        self.assertFalse(record.exists())

    def test_a_door_setting_for_the_shipped_program_is_refused_before_it_starts(self):
        # A test that meant to bend the door would pass on the shipped program, which ignores it: every start of a
        # program under test refuses the settings unless the program is the test build.
        package = make_package(self.tmp)
        target = self.tmp / "Ziel"
        started = self.tmp / "gestartet"
        # The program's start, behind a shell that shows whether it came so far.
        command = ["sh", "-c", 'touch "$0"; exec "$@"', str(started),
                   *setup_command(package, "--prepare-only", "--target", winpath(target))]
        bent = dict(self.env, TAVO_DOOR="fail=1:5:persistent")
        unbent = {name: value for name, value in self.env.items() if name not in DOOR_SETTINGS}
        starts = {
            "run_program": lambda: run_program(command, door=package_door(package), env=bent, capture_output=True),
            "start_program": lambda: start_program(command, door=package_door(package), env=bent).wait(),
            "run_program, the settings in this process's environment": lambda: run_program(
                command, door=package_door(package), capture_output=True),
            "run_setup": lambda: run_setup(package, "--prepare-only", "--target", winpath(target), env=bent),
            "run_package_tool": lambda: run_package_tool("check", winpath(package.root), env=bent),
        }
        for name, start in starts.items():
            # This process's environment holds them too, for the start that passes none of its own.
            with self.subTest(name), mock.patch.dict(os.environ, TAVO_DOOR="fail=1:5:persistent"):
                with self.assertRaisesRegex(AssertionError, "TAVO_DOOR given to the shipped"):
                    start()
                self.assertFalse(started.exists())
                self.assertIsNone(package.result())
        # Without the settings the same start goes ahead.
        run = run_program(command, door=package_door(package), env=unbent, capture_output=True, timeout=TIMEOUT)
        self.assertTrue(started.exists())
        self.assert_ok(run, package)

    def test_the_shipped_programs_hold_no_setting_names(self):
        for program in [BIN_SETUP, BIN_PACKAGE_TOOL, SHIPPED_SETUP, SHIPPED_PACKAGE_TOOL]:
            data = program.read_bytes()
            for name in DOOR_SETTINGS:
                for form in encodings(name):
                    with self.subTest(program=str(program), form=form):
                        self.assertNotIn(form, data)
        # The test build does hold them, in the form it reads them: the search finds what it looks for.
        data = SETUP.read_bytes()
        self.assertIn(b"TAVO_DOOR", data)
        if WINDOWS:
            self.assertIn("TAVO_DOOR".encode("utf-16-le"), data)  # the documented rules' wide read

    def test_the_shipped_programs_keep_their_debugging_information_beside_them(self):
        for program in [BIN_SETUP, BIN_PACKAGE_TOOL, SHIPPED_SETUP, SHIPPED_PACKAGE_TOOL]:
            with self.subTest(program=str(program)):
                debug_file = program.with_name(program.name + ".debug")
                self.assertEqual([name for name in section_names(program) if name.startswith(".debug")], [])
                self.assertIn(".gnu_debuglink", section_names(program))
                self.assertTrue({".debug_info", ".debug_line"} <= set(section_names(debug_file)))
                data, debug = program.read_bytes(), debug_file.read_bytes()
                crc = debug_link_crc_at(data, debug_file)
                self.assertEqual(int.from_bytes(data[crc:crc + 4], "little"), zlib.crc32(debug), "the debug file's CRC")
                if WINDOWS:
                    self.assertEqual(data[pe_header(data) + 8:pe_header(data) + 12], bytes(4), "TimeDateStamp")
                # The folders are named as every build names them, not as they lie on this machine.
                self.assertIn(b"/tavo-setup/src/", debug)
                if b"__asan_init" in data:
                    continue  # AddressSanitizer's records of the globals name each source as the compiler got it
                for folder in {SOURCE_DIR.resolve(), BUILD_DIR.resolve(), SOURCE_DIR, BUILD_DIR}:
                    self.assertNotIn(str(folder).encode(), data)
                    self.assertNotIn(str(folder).encode(), debug)

    def test_the_shipped_test_programs_are_bin_s_with_the_fixture_digests(self):
        configured = os.environ.get("TAVO_CONFIGURED_DRIVER_DLL_SHA256", "").split(":")
        self.assertEqual(len(configured), 2, "TAVO_CONFIGURED_DRIVER_DLL_SHA256: original:patched")
        fixture = [sha256(ORIGINAL_DLL), sha256(PATCHED_DLL)]
        for shipped, tested in [(BIN_SETUP, SHIPPED_SETUP), (BIN_PACKAGE_TOOL, SHIPPED_PACKAGE_TOOL)]:
            with self.subTest(program=shipped.name):
                data = shipped.read_bytes()
                if b"__asan_init" in data:
                    # AddressSanitizer's records of the globals differ between the two links; the product is
                    # never built so, and the native and Windows builds are compared.
                    self.skipTest("a sanitizer's build: its programs differ by more than the digests")
                for digest in configured:
                    self.assertEqual(data.count(digest.encode()), 1, digest)
                for digest, replacement in zip(configured, fixture):
                    data = data.replace(digest.encode(), replacement.encode())
                # The debug files differ too: each names its own digest source (generated/shipped, .../fixture).
                debug_file = Path(shipped.name + ".debug")
                self.assertTrue(contents_digests_blanked(data, debug_file) ==
                                contents_digests_blanked(tested.read_bytes(), debug_file),
                                f"{tested} is not {shipped} with other digests")

if __name__ == "__main__":
    main()
