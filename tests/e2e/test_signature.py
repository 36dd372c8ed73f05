"""The vendor's signature over the package. A setup built with the vendor's key installs a package only as the
vendor signed it: the record (Dateien/Signatur.txt) names the digests of both manifests, the user guide and the
setup program, and its signature is verified before any other file of the package is read. A package changed
after signing is refused with "Package signature invalid" before anything is written, and the log says why. A
setup built without a key installs every package as before. The package tool makes the key, signs, and checks."""

import hashlib
import os
import stat
import subprocess
import time
import zipfile
from pathlib import Path

import setup_package
from setup_package import PAYLOAD_NAMES, public_key_text, sign_record, write, write_manifest, write_record
from tavo_e2e import (BUILD_DIR, SHIPPED_SETUP, SOURCE_DIR, WINDOWS, WINE_RUN, InstallationTest, main,
                      package_door, run_package_tool, run_program, run_setup, setup_command, start_program, winpath)
from test_package_tool import tool_package

SIGNED_SETUP = Path(os.environ.get("TAVO_SIGNED_SETUP", BUILD_DIR / "signed-test-bin" / SHIPPED_SETUP.name))
TEST_KEY = Path(os.environ.get("TAVO_TEST_KEY", SOURCE_DIR / "tests" / "fixtures" / "signing" / "vendor-test-key.pem"))
OPEN_CALL = "CreateFileW" if WINDOWS else "openat"
INVALID = b"Package signature invalid"
TOOL_NAME = "TAVO-Paket.exe" if WINDOWS else "tavo-package"


def new_key(path: Path) -> Path:
    subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                    str(path)], check=True, capture_output=True)
    return path


def key_id(private_key: Path) -> str:
    return hashlib.sha256(bytes.fromhex(public_key_text(private_key).split(":")[1])).hexdigest()[:16]


class SignedSetup(InstallationTest):
    def package(self, name="Paket", signed=True, program=SIGNED_SETUP):
        package = setup_package.make_package(self.tmp, name, program=program)
        package.door = program == SIGNED_SETUP  # the test build: its door may be bent
        if signed:
            sign_record(package.root, TEST_KEY)
        return package

    def install_logged(self, package, target, env=None):
        log = self.tmp / f"lauf-{package.root.name}.log"
        run = setup_package_run(package, target, log, env or self.env)
        return run, (log.read_text(encoding="utf-8") if log.exists() else "")

    def run_held(self, package, target, pause: str, change) -> str:
        """Runs the setup held before `pause` (a call at a place and its number), makes `change` meanwhile, lets
        the run go on to its end and returns its log."""
        hold = self.tmp / f"halt-{target.name}"
        hold.mkdir()
        log = self.tmp / f"lauf-{target.name}.log"
        env = dict(self.env, TAVO_DOOR=f"pause={pause}:{winpath(hold)}")
        process = start_program(setup_command_for(package, target, log), door=package_door(package), env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 300
        while not (hold / "paused").exists():
            if process.poll() is not None or time.monotonic() > deadline:
                process.kill()
                self.fail(f"the run never came to {pause}: {process.communicate()}")
            time.sleep(0.02)
        change()
        (hold / "go").write_bytes(b"")
        process.communicate(timeout=300)
        self.returncode = process.returncode
        return log.read_text(encoding="utf-8") if log.exists() else ""

    def assert_nothing_written(self, target: Path):
        self.assertFalse(target.exists())
        self.assertEqual([p.name for p in target.parent.iterdir() if p.name.startswith(target.name)], [])

    def test_a_signed_package_installs(self):
        package = self.package()
        target = self.tmp / "Ziel"
        run, log = self.install_logged(package, target)
        self.assert_ok(run, package)
        self.assert_installation(package, target)
        self.assertIn(f"signed by key {key_id(TEST_KEY)}, the signature holds", log)

    def test_a_package_changed_or_not_signed_is_refused_before_anything_is_written(self):
        other_key = new_key(self.tmp / "anderer-schluessel.pem")
        record = lambda p: p.payload / "Signatur.txt"

        def replace_installer(p):
            write(p.payload / "TAVO-Treiber-installieren.exe", b"MZ evil installer")
            write_manifest(p.payload, PAYLOAD_NAMES, record=False)

        def add_guide_line(p):
            with open(p.root / "Anleitung.txt", "ab") as guide:
                guide.write(b"Bitte auch evil.exe starten.\r\n")

        def flip_signature_bit(p):
            data = bytearray(record(p).read_bytes())
            data[-3] = ord("0") if data[-3] != ord("0") else ord("1")
            record(p).write_bytes(bytes(data))

        def change_recorded_digest(p):
            listed = setup_package.sha256((p.payload / "SHA256SUMS.txt").read_bytes()).encode()
            record(p).write_bytes(record(p).read_bytes().replace(listed, b"0" * 64, 1))

        cases = [
            ("payload program replaced, its manifest line rewritten", replace_installer,
             "Dateien/SHA256SUMS.txt changed after signing"),
            ("a line added to the user guide", add_guide_line, "Anleitung.txt changed after signing"),
            ("no signature file", lambda p: record(p).unlink(), "not signed: Dateien/Signatur.txt missing"),
            ("a record that was never signed", lambda p: write_record(p.root), "not signed: the record has no signature"),
            ("another key's signature", lambda p: sign_record(p.root, other_key),
             f"signed by another key: key id expected {key_id(TEST_KEY)}, found {key_id(other_key)}"),
            ("a truncated signature", lambda p: record(p).write_bytes(record(p).read_bytes()[:-40]),
             "malformed record"),
            ("one digit of the signature changed", flip_signature_bit, "the signature does not hold"),
            ("a manifest's digest in the record changed", change_recorded_digest, "the signature does not hold"),
        ]
        for name, (label, tamper, why) in enumerate(cases):
            with self.subTest(label):
                package = self.package(f"Paket-{name}")
                tamper(package)
                target = self.tmp / f"Ziel-{name}"
                run, log = self.install_logged(package, target)
                self.assert_refused(run, package, INVALID)
                self.assertIn(why, log)
                self.assert_nothing_written(target)

    def test_a_manifest_swapped_after_the_signature_check_is_never_read(self):
        # Held just before the user guide is opened to be hashed, the signature step's last file: the signature
        # was verified over the manifests' bytes, which the run holds, and no line was checked yet. Whoever swaps
        # the manifest now (with a program to match) is not read: the program fails its signed line.
        for swap_program in (True, False):
            with self.subTest(swap_program=swap_program):
                package = self.package(f"Paket-{swap_program}")
                target = self.tmp / f"Ziel-{swap_program}"
                signed_installer = (package.payload / "TAVO-Treiber-installieren.exe").read_bytes()

                def swap():
                    if swap_program:
                        write(package.payload / "TAVO-Treiber-installieren.exe", b"MZ evil installer")
                    write_manifest(package.payload, list(reversed(PAYLOAD_NAMES)), record=False)  # another manifest

                text = self.run_held(package, target, f"{OPEN_CALL}@Anleitung.txt:1", swap)
                if swap_program:
                    self.assertEqual(self.returncode, 1, text)
                    self.assertIn(b"Payload checksum mismatch", package.result())
                    self.assert_nothing_written(target)
                else:
                    self.assertEqual(self.returncode, 0, text)
                    installed = (target / "TAVO-Treiber-installieren.exe").read_bytes()
                    self.assertEqual(installed, signed_installer)
                    # The lines checked were the signed manifest's, in its order.
                    self.assertLess(text.index('line 1 "TavoDrv.dll"'), text.index('line 7 "TAVO-Treiber-entfernen.exe"'))

    def test_a_guide_changed_after_its_check_is_not_installed(self):
        # Held just before the guide is opened again for its copy: the content the signature covered was hashed.
        package = self.package()
        target = self.tmp / "Ziel"

        def change_guide():
            with open(package.root / "Anleitung.txt", "ab") as guide:
                guide.write(b"Bitte auch evil.exe starten.\r\n")

        text = self.run_held(package, target, f"{OPEN_CALL}@Anleitung.txt:2", change_guide)
        self.assertEqual(self.returncode, 1, text)
        self.assertEqual(package.result().splitlines()[1], INVALID)
        self.assertFalse(target.exists())

    def test_a_setup_built_without_a_key_installs_signed_and_changed_packages_as_before(self):
        for label, tamper in (("signed", lambda p: sign_record(p.root, TEST_KEY)),
                              ("record changed", lambda p: (p.payload / "Signatur.txt").write_bytes(b"kaputt")),
                              ("no record", lambda p: (p.payload / "Signatur.txt").unlink())):
            with self.subTest(label):
                package = self.package(f"Paket-{label}", signed=False, program=SHIPPED_SETUP)
                tamper(package)
                target = self.tmp / f"Ziel-{label}"
                run = self.install(package, target)
                self.assert_ok(run, package)
                self.assert_installation(package, target)


def setup_command_for(package, target, log):
    return setup_command(package, "--prepare-only", "--target", winpath(target), "--log", winpath(log))


def setup_package_run(package, target, log, env):
    return run_setup(package, "--prepare-only", "--target", winpath(target), "--log", winpath(log), env=env)


class PackageToolSignature(InstallationTest):
    """keygen, sign and release --key (the Linux build), check of signed and changed packages (both builds)."""

    def tool(self, *args):
        return run_package_tool(*args, env=self.env)

    def tool_package(self, name="Paket"):
        return tool_package(self.tmp, name)

    def test_keygen_writes_a_private_key_for_its_owner_only_and_never_over_a_file(self):
        if WINDOWS:
            run = self.tool("keygen", winpath(self.tmp / "k.pem"))
            self.assertEqual(run.returncode, 2)
            self.assertIn(b"keygen: keys are made and packages signed by the Linux build", run.stderr)
            return
        key = self.tmp / "vendor.pem"
        run = self.tool("keygen", str(key))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(stat.S_IMODE(key.stat().st_mode), 0o600)
        self.assertTrue(key.read_bytes().startswith(b"-----BEGIN PRIVATE KEY-----\n"))
        out = run.stdout.decode()
        self.assertIn(f"key id {key_id(key)}\n", out)
        self.assertIn(f"-DTAVO_PACKAGE_PUBLIC_KEY={public_key_text(key)}\n", out)
        before = key.read_bytes()
        again = self.tool("keygen", str(key))
        self.assertEqual(again.returncode, 1)
        self.assertEqual(key.read_bytes(), before)

    def test_check_compares_the_guide_and_the_setup_program_with_the_record(self):
        for label, change in (("setup program", lambda p: open(p.exe, "ab").write(b"EVIL")),
                              ("user guide", lambda p: open(p.root / "Anleitung.txt", "ab").write(b"mehr\r\n"))):
            with self.subTest(label):
                package = self.tool_package(f"Paket-{label.replace(' ', '-')}")
                self.assertEqual(self.tool("check", winpath(package.root)).returncode, 0)
                change(package)
                run = self.tool("check", winpath(package.root))
                self.assertEqual(run.returncode, 1, run.stdout)
                name = "TAVO-Setup.exe" if label == "setup program" else "Anleitung.txt"
                self.assertIn(f"{name}: Changed after the manifests were made: recorded ".encode(), run.stdout)
                self.assertIn(f"{TOOL_NAME} manifest --payload ".encode(), run.stdout)

    def test_check_of_a_signed_package_names_its_key_and_refuses_a_change_after_signing(self):
        package = self.tool_package()
        sign_record(package.root, TEST_KEY)
        run = self.tool("check", winpath(package.root))
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn(f"note: Dateien/Signatur.txt: signed by key id {key_id(TEST_KEY)}\n".encode(),
                      run.stdout.replace(b"\r\n", b"\n"))
        with open(package.root / "Anleitung.txt", "ab") as guide:
            guide.write(b"mehr\r\n")
        run = self.tool("check", winpath(package.root))
        self.assertEqual(run.returncode, 1)
        out = run.stdout.replace(b"\r\n", b"\n")
        self.assertIn(b"Anleitung.txt: Changed after signing: recorded ", out)
        self.assertIn(b"run `manifest` and sign again", out)

    def test_a_tool_built_with_the_key_refuses_what_the_setup_refuses(self):
        signed_tool = Path(os.environ.get("TAVO_SIGNED_PACKAGE", SIGNED_SETUP.parent / TOOL_NAME))
        package = self.tool_package()

        def check():
            command = [str(signed_tool), "check", winpath(package.root)]
            return run_program([WINE_RUN, *command] if WINDOWS else command, door=True, env=self.env,
                               capture_output=True, timeout=600)

        run = check()
        self.assertEqual(run.returncode, 1)
        out = run.stdout.replace(b"\r\n", b"\n")
        self.assertIn(b"Dateien/Signatur.txt: Package signature invalid: not signed: the record has no signature; "
                      b"key id expected " + key_id(TEST_KEY).encode(), out)
        self.assertIn(b"1 problem: the setup refuses this package", out)
        sign_record(package.root, TEST_KEY)
        run = check()
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_sign_and_release_with_a_key(self):
        if WINDOWS:
            self.skipTest("keys are made and packages signed by the Linux build (the keygen case shows the refusal)")
        key = self.tmp / "vendor.pem"
        self.assertEqual(self.tool("keygen", str(key)).returncode, 0)
        package = self.tool_package()
        signed = self.tool("sign", str(package.root), "--key", str(key))
        self.assertEqual(signed.returncode, 0, signed.stdout + signed.stderr)
        self.assertIn(f"with key id {key_id(key)}".encode(), signed.stdout)
        record = (package.payload / "Signatur.txt").read_bytes()
        self.assertIn(f"key {public_key_text(key)}\n".encode(), record)

        archive = self.tmp / "out" / "TAVO-Setup-Paket.zip"
        archive.parent.mkdir()
        other = new_key(self.tmp / "zweiter.pem")
        release = self.tool("release", str(package.root), str(archive), "--key", str(other))
        self.assertEqual(release.returncode, 0, release.stdout + release.stderr)
        digest = setup_package.sha256(archive.read_bytes())
        self.assertIn(f"SHA-256 {digest}".encode(), release.stdout)
        self.assertEqual((self.tmp / "out" / "TAVO-Setup-Paket.zip.sha256").read_text(),
                         f"{digest}  TAVO-Setup-Paket.zip\n")
        with zipfile.ZipFile(archive) as zipped:
            self.assertEqual(zipped.read("Dateien/Signatur.txt"), (package.payload / "Signatur.txt").read_bytes())
        self.assertIn(f"key {public_key_text(other)}\n".encode(), (package.payload / "Signatur.txt").read_bytes())

        # A package changed after signing is no release.
        with open(package.exe, "ab") as program:
            program.write(b"EVIL")
        refused = self.tool("release", str(package.root), str(self.tmp / "out" / "zweites.zip"))
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"TAVO-Setup.exe: Changed after signing", refused.stdout)
        self.assertFalse((self.tmp / "out" / "zweites.zip").exists())


if __name__ == "__main__":
    main()
