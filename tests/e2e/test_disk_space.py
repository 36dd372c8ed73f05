"""A target on a volume too small for the installation is refused before anything is written: natively a small
tmpfs in a mount namespace of the run's own (too few bytes, or too few inodes), under Wine the door playing a
volume with little free space, and one whose large clusters make the same files take far more."""

import re
import shutil
import subprocess
import unittest

from tavo_e2e import (EOL, WINDOWS, InstallationTest, main, make_package, package_door, run_program,
                      setup_command, snapshot, winpath)


class DiskSpace(InstallationTest):
    def run_on_small_volume(self, package, volume, target, log, free_bytes: int, cluster: int = 0, inodes: int = 0):
        """The run, and what the volume holds after it."""
        args = setup_command(package, "--prepare-only", "--target", winpath(target), "--log", winpath(log))
        if WINDOWS:
            door = f"free_space={free_bytes}" + (f";cluster={cluster}" if cluster else "")
            env = dict(self.env, TAVO_DOOR=door)
            run = run_program(args, door=package_door(package), env=env, capture_output=True, timeout=600)
            return run, sorted(p.name for p in volume.iterdir())
        # The tmpfs goes with the namespace: what it holds is listed inside it.
        listing = self.tmp / "inhalt.txt"
        script = ('mount -t tmpfs -o "$1" tavo-klein "$2" || exit 99; volume="$2"; listing="$3"; shift 3; '
                  '"$@"; status=$?; ls -A "$volume" > "$listing"; exit $status')
        options = f"size={free_bytes}" + (f",nr_inodes={inodes}" if inodes else "")
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", options,
                   str(volume), str(listing), *args]
        run = run_program(command, door=package_door(package), env=self.env, capture_output=True, timeout=600)
        self.assertNotEqual(run.returncode, 99, run.stderr)
        return run, listing.read_text().split()

    def require_mounts(self):
        if not WINDOWS:
            if shutil.which("unshare") is None or shutil.which("mount") is None:
                self.fail("unshare and mount are not installed (Debian's util-linux and mount)")
            probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
            if probe.returncode != 0:
                self.skipTest(f"no mount namespace for this user: {probe.stderr.decode(errors='replace').strip()}")

    def assert_refused_on_volume(self, package, run, holds, log):
        self.assertEqual(run.returncode, 1, (run.stderr, package.result()))
        self.assertEqual(package.result(), b"ERROR" + EOL + b"Not enough disk space" + EOL)
        package.result_file.unlink()
        self.assertEqual(holds, [], "written on the small volume")
        return log.read_text(encoding="utf-8")

    def test_a_volume_too_small_is_refused_with_nothing_written(self):
        self.require_mounts()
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

    def test_large_clusters_count_every_file_and_folder_in_whole_clusters(self):
        # The space that the files take in 4 KiB clusters installs there; on a volume of 128 KiB clusters (exFAT
        # from 32 GB) the same space is far too little, and the run is refused before anything is written.
        if not WINDOWS:
            self.skipTest("natively the cluster size is the file system's own (tmpfs: the page size)")
        package = make_package(self.tmp, door=True)
        volume = self.tmp / "Laufwerk"
        volume.mkdir()
        target = volume / "Ziel"
        log = self.tmp / "vier.log"
        run, _ = self.run_on_small_volume(package, volume, target, log, 0, cluster=4096)
        text = self.assert_refused_on_volume(package, run, [], log)
        needed_in_4k = int(re.search(r"Failed: Not enough disk space: (\d+) bytes needed", text).group(1))
        self.assertIn("in clusters of 4096 bytes", text)

        log = self.tmp / "gross.log"
        run, holds = self.run_on_small_volume(package, volume, target, log, needed_in_4k, cluster=128 * 1024)
        text = self.assert_refused_on_volume(package, run, holds, log)
        needed = int(re.search(r"Failed: Not enough disk space: (\d+) bytes needed", text).group(1))
        self.assertGreater(needed, 8 * needed_in_4k)
        self.assertIn(f"{needed_in_4k} bytes available", text)
        self.assertIn("in clusters of 131072 bytes", text)

        log = self.tmp / "passt.log"
        run, holds = self.run_on_small_volume(package, volume, target, log, needed_in_4k, cluster=4096)
        self.assertEqual(run.returncode, 0, (run.stderr, package.result()))
        self.assertEqual(holds, ["Ziel"])

    def test_a_volume_without_enough_free_inodes_is_refused_with_nothing_written(self):
        if WINDOWS:
            self.skipTest("Windows volumes have no fixed number of entries to ask for")
        self.require_mounts()
        package = make_package(self.tmp)
        volume = self.tmp / "Laufwerk"
        volume.mkdir()
        log = self.tmp / "inodes.log"
        # Space enough, but 60 inodes for more than 100 files.
        run, holds = self.run_on_small_volume(package, volume, volume / "Ziel", log, 64 * 1024 * 1024, inodes=60)
        text = self.assert_refused_on_volume(package, run, holds, log)
        self.assertRegex(text, r"Failed: Not enough disk space: .*; \d+ files and folders to be made, \d+ more that "
                               r"the volume can hold \(free inodes\)")


if __name__ == "__main__":
    main()
