"""A target on a volume too small for the installation is refused before anything is written: natively a small
tmpfs in a mount namespace of the run's own, under Wine the door playing a volume with little free space."""

import shutil
import subprocess
import unittest

from tavo_e2e import EOL, WINDOWS, InstallationTest, main, make_package, setup_command, snapshot, winpath


class DiskSpace(InstallationTest):
    def run_on_small_volume(self, package, volume, target, log, free_bytes: int):
        """The run, and what the volume holds after it."""
        args = setup_command(package, "--prepare-only", "--target", winpath(target), "--log", winpath(log))
        if WINDOWS:
            env = dict(self.env, TAVO_DOOR=f"free_space={free_bytes}")
            run = subprocess.run(args, env=env, capture_output=True, timeout=600)
            return run, sorted(p.name for p in volume.iterdir())
        # The tmpfs goes with the namespace: what it holds is listed inside it.
        listing = self.tmp / "inhalt.txt"
        script = ('mount -t tmpfs -o size="$1" tavo-klein "$2" || exit 99; volume="$2"; listing="$3"; shift 3; '
                  '"$@"; status=$?; ls -A "$volume" > "$listing"; exit $status')
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", str(free_bytes),
                   str(volume), str(listing), *args]
        run = subprocess.run(command, env=self.env, capture_output=True, timeout=600)
        self.assertNotEqual(run.returncode, 99, run.stderr)
        return run, listing.read_text().split()

    def test_a_volume_too_small_is_refused_with_nothing_written(self):
        if not WINDOWS:
            if shutil.which("unshare") is None or shutil.which("mount") is None:
                self.skipTest("unshare and mount are not installed")
            probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
            if probe.returncode != 0:
                self.skipTest(f"no mount namespace for this user: {probe.stderr.decode(errors='replace').strip()}")
        package = make_package(self.tmp, door=WINDOWS)  # Windows: the door plays the small volume
        package_before = snapshot(package.root)
        volume = self.tmp / "Laufwerk"
        volume.mkdir()
        for case, target in {"the target's parent there": volume / "Ziel",
                             "the target's parents missing": volume / "neu" / "Ordner" / "Ziel"}.items():
            with self.subTest(case):
                log = self.tmp / "lauf.log"
                run, holds = self.run_on_small_volume(package, volume, target, log, 256 * 1024)
                self.assertEqual(run.returncode, 1, (run.stderr, package.result()))
                self.assertEqual(package.result(), b"ERROR" + EOL + b"Not enough disk space" + EOL)
                package.result_file.unlink()
                self.assertEqual(snapshot(package.root), package_before)
                self.assertEqual(holds, [], "written on the small volume")
                text = log.read_text(encoding="utf-8")
                self.assertRegex(text, r"Failed: Not enough disk space: \d+ bytes needed, \d+ bytes available on "
                                       r"the volume of ")
        # The same package on a volume large enough installs, and the log gives both numbers.
        target = volume / "Ziel"
        log = self.tmp / "gross.log"
        run, holds = self.run_on_small_volume(package, volume, target, log, 64 * 1024 * 1024)
        self.assertEqual(run.returncode, 0, (run.stderr, package.result()))
        self.assertEqual(holds, ["Ziel"])
        self.assertRegex(log.read_text(encoding="utf-8"), r"Space: \d+ bytes needed, \d+ bytes available")


if __name__ == "__main__":
    main()
