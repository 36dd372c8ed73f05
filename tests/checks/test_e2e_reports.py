"""The end-to-end modules' skip reports: a class that its setup skips or fails lists every one of its cases, with
the reason, beside the cases that ran or skipped by themselves."""

import hashlib
import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = pathlib.Path(os.environ.get("TAVO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
E2E = SOURCE / "tests" / "e2e"
DRIVER = SOURCE / "tests" / "fixtures" / "driver"

MODULE = textwrap.dedent('''
    import sys
    import unittest
    sys.path.insert(0, sys.argv.pop(1))
    import tavo_e2e

    class NoDisplay(unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            raise unittest.SkipTest("no display here")
        def test_one(self): pass
        def test_two(self): pass

    class BrokenSetup(unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            raise AssertionError("Xvfb is not installed")
        def test_three(self): pass

    class Plain(unittest.TestCase):
        def test_runs(self): pass
        def test_skips(self): self.skipTest("by itself")

    if __name__ == "__main__":
        tavo_e2e.main()
''')


def digest(path: pathlib.Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


class SkipReports(unittest.TestCase):
    def test_cases_kept_from_starting_by_their_class_setup_are_listed_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            module = pathlib.Path(folder) / "test_probe.py"
            module.write_text(MODULE)
            report = pathlib.Path(folder) / "probe.skips"
            env = dict(os.environ, TAVO_SETUP=str(pathlib.Path(folder) / "tavo-setup"), TAVO_SKIP_REPORT=str(report),
                       TAVO_ORIGINAL_DRIVER_DLL_SHA256=digest(DRIVER / "TavoDrv-original.dll"),
                       TAVO_PATCHED_DRIVER_DLL_SHA256=digest(DRIVER / "TavoDrv-patched.dll"))
            run = subprocess.run([sys.executable, str(module), str(E2E)], env=env, capture_output=True, text=True)
            self.assertEqual(run.returncode, 1, run.stderr)  # the failed class setup fails the module
            lines = sorted(report.read_text(encoding="utf-8").splitlines())
        self.assertEqual(lines, sorted([
            "test_probe\tNoDisplay.test_one\tno display here",
            "test_probe\tNoDisplay.test_two\tno display here",
            "test_probe\tBrokenSetup.test_three\tnot started: its class's setup failed",
            "test_probe\tPlain.test_runs\t",
            "test_probe\tPlain.test_skips\tby itself",
        ]))


if __name__ == "__main__":
    unittest.main()
