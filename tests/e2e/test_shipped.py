"""The shipped programs have no test switches. What bends the test build's door (TAVO_DOOR: fail, pause, record;
and the Windows build's documented rules among its items) changes nothing in a run of the shipped setup: no fault, no pause, no
record, the same installation as a clean run. The programs of bin/ do not even hold those names.

The shipped setup run here (shipped-test-bin/) is bin/'s program with the fixture driver DLLs' digests linked in:
the two files differ in the digests alone, which is checked too."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from setup_package import ORIGINAL_DLL, PATCHED_DLL, sha256
from tavo_e2e import (DOOR_SETTINGS, OK_REPORT, PACKAGE_TOOL, SETUP, SHIPPED_PACKAGE_TOOL, SHIPPED_SETUP, WINDOWS,
                      InstallationTest, main, make_package, setup_command, snapshot, winpath)

BIN_SETUP = Path(os.environ.get("TAVO_BIN_SETUP", SETUP.parent.parent / "bin" / SETUP.name))
BIN_PACKAGE_TOOL = Path(os.environ.get("TAVO_BIN_PACKAGE", BIN_SETUP.parent / PACKAGE_TOOL.name))
CREATE_FOLDER = "CreateDirectoryW" if WINDOWS else "mkdirat"
TIMEOUT = 600


def loaded_part(program: Path) -> bytes:
    """A program without its debugging information: what runs. The linker merges the debugging strings by their
    tails, so the names of the two digest sources' folders can move every reference to those strings."""
    objcopy = shutil.which("x86_64-w64-mingw32-objcopy" if WINDOWS else "objcopy")
    if objcopy is None:
        raise AssertionError("objcopy is missing: scripts/install-deps installs it")
    with tempfile.TemporaryDirectory() as folder:
        stripped = Path(folder) / program.name
        subprocess.run([objcopy, "--strip-debug", str(program), str(stripped)], check=True)
        return stripped.read_bytes()


def link_stamps_blanked(data: bytes) -> bytes:
    """A program with what the linker stamps on each link blanked: the ELF build-id (a digest of the whole file),
    the PE header's time and checksum."""
    data = bytearray(data)
    if data[:4] == b"\x7fELF":
        note = data.find(b"\x04\0\0\0\x14\0\0\0\x03\0\0\0GNU\0")  # NT_GNU_BUILD_ID, 20 bytes
        if note >= 0:
            data[note + 16:note + 36] = bytes(20)
    elif data[:2] == b"MZ":
        header = int.from_bytes(data[0x3C:0x40], "little")
        data[header + 8:header + 12] = bytes(4)  # TimeDateStamp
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
        return subprocess.Popen(setup_command(package, "--prepare-only", "--target", winpath(target)), env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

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

    def test_the_shipped_test_programs_are_bin_s_with_the_fixture_digests(self):
        configured = os.environ.get("TAVO_CONFIGURED_DRIVER_DLL_SHA256", "").split(":")
        self.assertEqual(len(configured), 2, "TAVO_CONFIGURED_DRIVER_DLL_SHA256: original:patched")
        fixture = [sha256(ORIGINAL_DLL), sha256(PATCHED_DLL)]
        for shipped, tested in [(BIN_SETUP, SHIPPED_SETUP), (BIN_PACKAGE_TOOL, SHIPPED_PACKAGE_TOOL)]:
            with self.subTest(program=shipped.name):
                data = loaded_part(shipped)
                if b"__asan_init" in data:
                    # AddressSanitizer's records of the globals differ between the two links; the product is
                    # never built so, and the native and Windows builds are compared.
                    self.skipTest("a sanitizer's build: its programs differ by more than the digests")
                for digest in configured:
                    self.assertEqual(data.count(digest.encode()), 1, digest)
                for digest, replacement in zip(configured, fixture):
                    data = data.replace(digest.encode(), replacement.encode())
                self.assertTrue(link_stamps_blanked(data) == link_stamps_blanked(loaded_part(tested)),
                                f"{tested} is not {shipped} with other digests")


if __name__ == "__main__":
    main()
