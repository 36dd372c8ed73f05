"""The progress of a whole run on a package big enough to take a while.

Under Wine (Xvfb of its own, a Wine prefix of its own): after the confirmation the progress window shows the
phase and a bar. The test build's door holds the run before every tenth write (TAVO_DOOR pause: the copies' and
the run log's) while the
window is read (tests/tools/progress_window_state.cpp reads its controls): at a hold where the bar is neither
empty nor full a screenshot is taken, so the moment is certain, not caught by timing; a held run keeps its
window answering. The window is gone when the completion box appears, and a failing run shows its failure box
with no window left behind.

Natively: on a terminal (a pseudo-terminal here) standard error carries one progress line that rewrites itself
and ends with a line feed before the completion text; off a terminal standard error holds the boxes only."""

import os
import pty
import select
import signal
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import tavo_e2e as e2e  # noqa: E402
import test_whole_run as whole  # noqa: E402

STATE_READER = e2e.tool("progress_window_state")
ANSWER_PROBE = e2e.tool("window_answer_probe")
PROGRESS_TITLE = "TAVO-Einrichtung"
CHECKING = "Dateien werden geprueft"
COPYING = "Dateien werden kopiert"
CHECKING_DEVICE = "Geraet wird geprueft"
SETTING_UP_DRIVER = "Treiber wird eingerichtet"
# Calls of the run held as slow ones, each once: the first flush, the first rename, the start of the device check
# and the elevated start of the driver installer. None serves the thread's messages meanwhile, as a slow call
# would not.
SLOW_CALLS = ("FlushFileBuffers", "SetFileInformationByHandle", "CreateProcessW", "ShellExecuteExW")
WAITING = "Warten auf Freigabe der Dateien"
BULK_FILES = 48
BULK_SIZE = 24 << 20  # about 1.2 GB in all: natively the line is drawn for a while
WINDOW_BULK_SIZE = 1 << 20  # under Wine the run is held where the test looks: no need for a long run
HOLD_EVERY = 10  # writes between two holds
TIMEOUT = 300
ANSWER_LIMIT = 60  # a window that does not answer while the run is held never will: this only bounds a failure


class ProgressTest(whole.GuiSession, e2e.TempFolderTest):
    prefix_name = "wineprefix-progress"
    draw_titles = True  # the screenshots show the windows' titles

    def setUp(self):
        super().setUp()
        self.target = self.tmp / "Ziel"
        if e2e.WINDOWS:
            self.desktop = whole.WineDesktop(self, self.wine.env)
            self.root = self.tmp  # where WineDesktop keeps Wine's output

    def big_package(self, size=BULK_SIZE, installer=False, door=False):
        tools = {"device_binding.exe": whole.RECORDING_TOOL}
        if installer:
            tools["TAVO-Treiber-installieren.exe"] = whole.RECORDING_TOOL
        package = e2e.make_package(self.tmp, door=door, tools=tools)
        e2e.add_bulk_software(package, BULK_FILES, size)
        return package

    # --- under Wine ---

    def window_state(self, *args) -> dict:
        read = subprocess.run([e2e.WINE_RUN, str(STATE_READER), *args], env=self.wine.env, capture_output=True,
                              timeout=120)
        return dict(line.partition("=")[::2] for line in read.stdout.decode("utf-8", "replace").splitlines())

    def progress_windows(self) -> list:
        found = self.desktop._xdotool("search", "--onlyvisible", "--name", f"^{PROGRESS_TITLE}$")
        return found.stdout.split()

    def start(self, package, door=None, documented=None):
        log = open(self.tmp / "wine-output.txt", "wb")
        self.addCleanup(log.close)
        env = dict(self.wine.env, TAVO_DOOR=door) if door else dict(self.wine.env)
        if documented:
            env["TAVO_DOOR"] = ";".join(filter(None, [env.get("TAVO_DOOR"), documented]))
        process = e2e.start_program([e2e.WINE_RUN, str(package.exe), "--target", e2e.winpath(self.target)],
                                    door=e2e.package_door(package), env=env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, start_new_session=True)

        def stop():
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=60)
        self.addCleanup(stop)
        return process

    def foreground_title(self):
        """The title of the foreground window (tests/tools/message_box_text.cpp --foreground), or None."""
        read = subprocess.run([e2e.WINE_RUN, str(whole.BOX_READER), "--foreground"], env=self.wine.env,
                              capture_output=True, timeout=120)
        lines = read.stdout.decode("utf-8", "replace").splitlines()
        return lines[0].partition("=")[2] if lines else None

    def answer_box(self, process, title, shot):
        """Waits for the box, checks its title and that no progress window is left, answers it with Return. The
        box that follows the progress window (completion or failure) is in the foreground when it appears."""
        window = self.desktop._wait_for_box(process)
        self.assertIsNotNone(window, "the program ended without the box")
        box = self.desktop._read_box()
        self.assertEqual(box.title, title)
        if title == whole.TITLE:
            self.assertEqual(self.foreground_title(), title, "the box is not in the foreground")
        self.assertEqual(self.window_state(), {}, "the progress window is still there")
        self.assertEqual(self.progress_windows(), [])
        self.desktop._screenshot(shot)
        self.desktop._xdotool("key", "--window", window, "Return")
        self.desktop._wait_until_gone(window)
        return box

    def is_mid_copy(self, state) -> bool:
        return state.get("phase") == COPYING and 0 < int(state.get("position", "0")) < 1000

    def wait_for_hold(self, process, hold: Path, sign="paused") -> bool:
        """Waits until the run is held at `hold` (by the door: "paused"; by a stand-in tool: "started"); False
        when it went on to a box or ended instead."""
        deadline = time.monotonic() + TIMEOUT
        while not (hold / sign).exists():
            if process.poll() is not None or self.desktop._visible_boxes() or time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    @unittest.skipUnless(e2e.WINDOWS, "the progress window is the Windows build's")
    def test_window_shows_the_copy_and_is_gone_before_the_completion_box(self):
        package = self.big_package(WINDOW_BULK_SIZE, door=True)
        copies = len(list(package.source.rglob("*"))) + 8  # more than the run makes
        # Writes: the copies', and the run log's blocks before them (at most one per listed file, a few more).
        writes = 2 * copies + 64
        holds = [self.tmp / f"halt-{n}" for n in range(HOLD_EVERY, writes, HOLD_EVERY)]
        for hold in holds:
            hold.mkdir()
        door = ";".join(f"pause=WriteFile:{HOLD_EVERY * (i + 1)}:{e2e.winpath(hold)}" for i, hold in enumerate(holds))
        process = self.start(package, door)
        self.answer_box(process, whole.CONFIRM_TITLE, "progress-1-confirmation")

        phases, shot, held = set(), None, 0
        for hold in holds:
            if not self.wait_for_hold(process, hold):
                break
            held += 1
            # A held run's window still answers; at the first hold it is asked to close, which changes nothing.
            state = self.window_state(*(["close"] if held == 1 else []))
            self.assertEqual(state.get("title"), PROGRESS_TITLE, state)
            phases.add(state.get("phase"))
            if shot is None and self.is_mid_copy(state):
                shot = self.desktop._screenshot("progress-2-copy")
                self.assertEqual(self.window_state(), state, "the window changed while the run was held")
                self.assertTrue(self.progress_windows(), "the window is not on screen")
            (hold / "go").touch()
        # The holds that the run has not reached before its box (the writes after it: the result file, the log's
        # last lines) let it through.
        for hold in holds:
            (hold / "go").touch()
        self.assertGreaterEqual(held, BULK_FILES // HOLD_EVERY, "the run was held too seldom")
        self.assertIsNotNone(shot, f"no hold in the middle of the copy; phases seen: {phases}")
        self.assertIn(COPYING, phases)

        box = self.answer_box(process, whole.TITLE, "progress-3-completion")
        self.assertEqual(box.text, whole.READY + "\n\n" + e2e.winpath(self.target))
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(package.result(), e2e.OK_REPORT)

    def ask_window(self) -> tuple:
        """Asks the progress window once (tests/tools/window_answer_probe.cpp): (answered, phase shown)."""
        asked = subprocess.run([e2e.WINE_RUN, str(ANSWER_PROBE), str(ANSWER_LIMIT)], env=self.wine.env,
                               capture_output=True, timeout=ANSWER_LIMIT + 120)
        self.assertEqual(asked.returncode, 0, "no progress window")
        lines = asked.stdout.decode("utf-8", "replace").splitlines()
        return lines[0] == "answered", lines[1].partition("=")[2]

    @unittest.skipUnless(e2e.WINDOWS, "the progress window is the Windows build's")
    def test_window_answers_through_slow_calls_and_owns_the_elevation_prompt(self):
        """The run is held where it counts no bytes (flush, rename, device check, driver installer), each call
        held by the door without serving the thread's windows, as a slow call would; at each hold the window is
        asked whether it answers. It answers at every one, stays through the device check and the installer,
        shows their phases, and is the owner of the elevated launch. A window served only between byte reports
        answers at none of them."""
        package = self.big_package(WINDOW_BULK_SIZE, installer=True, door=True)
        (self.tmp / f"{whole.CHECK}.exitcode").write_text("3")  # the binding is missing: the installer runs
        notes = self.tmp / "notes.txt"
        holds = {call: self.tmp / f"halt-{call}" for call in SLOW_CALLS}
        for hold in holds.values():
            hold.mkdir()
        door = ";".join([f"hold={call}:1:{e2e.winpath(hold)}" for call, hold in holds.items()] +
                        [f"note={e2e.winpath(notes)}"])
        process = self.start(package, door)
        self.answer_box(process, whole.CONFIRM_TITLE, "progress-slow-1-confirmation")
        seen = {}
        while len(seen) < len(holds):
            waiting = [(call, hold) for call, hold in holds.items() if call not in seen]
            held = [(call, hold) for call, hold in waiting if (hold / "paused").exists()]
            if not held:
                self.assertIsNone(process.poll(), f"the run ended before it was held in {[c for c, _ in waiting]}")
                self.assertEqual(self.desktop._visible_boxes(), [], f"a box before the holds in {waiting}")
                time.sleep(0.05)
                continue
            call, hold = held[0]
            seen[call] = self.ask_window()
            (hold / "go").touch()
        self.assertEqual({call: answered for call, (answered, _) in seen.items()}, {call: True for call in holds},
                         seen)
        self.assertEqual((seen["CreateProcessW"][1], seen["ShellExecuteExW"][1]), (CHECKING_DEVICE, SETTING_UP_DRIVER),
                         seen)
        box = self.answer_box(process, whole.TITLE, "progress-slow-2-completion")
        self.assertEqual(box.text, whole.READY + "\n\n" + e2e.winpath(self.target))
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(notes.read_text().splitlines(), ["owner=visible window of this process"])
        self.assertEqual(len(whole.tool_calls(self.target / "TAVO-Treiber-installieren.exe")), 1)

    def main_thread_answers(self) -> list:
        """Asks every window of the setup's main thread once (tests/tools/window_answer_probe.cpp --main-thread):
        (class, answered) for each."""
        asked = subprocess.run([e2e.WINE_RUN, str(ANSWER_PROBE), "--main-thread"], env=self.wine.env,
                               capture_output=True, timeout=120)
        self.assertEqual(asked.returncode, 0, "the probe found no progress window")
        lines = asked.stdout.decode("utf-8", "replace").splitlines()
        return [tuple(line.partition("=")[2].rsplit(" ", 1)) for line in lines if line.startswith("window=")]

    @unittest.skipUnless(e2e.WINDOWS, "the windows and COM's apartment are the Windows build's")
    def test_main_thread_answers_while_it_waits_for_the_device_check_and_the_installer(self):
        """The main thread is a single-threaded COM apartment with a window of COM's own. While it waits for the
        device-check tool and for the driver installer (each held by its stand-in until the test lets it go), a
        program that sends to its windows gets every answer, as one that broadcasts with SendMessage must."""
        package = e2e.make_package(self.tmp, tools={"device_binding.exe": whole.RECORDING_TOOL,
                                                    "TAVO-Treiber-installieren.exe": whole.RECORDING_TOOL})
        (self.tmp / f"{whole.CHECK}.exitcode").write_text("3")  # the binding is missing: the installer runs
        holds = {}
        for name in (whole.CHECK, whole.INSTALLER):
            holds[name] = self.tmp / f"halt-{name}"
            holds[name].mkdir()
            (self.tmp / f"{name}.hold").write_text(e2e.winpath(holds[name]))
        process = self.start(package)
        self.answer_box(process, whole.CONFIRM_TITLE, "main-thread-1-confirmation")
        for name, hold in holds.items():
            self.assertTrue(self.wait_for_hold(process, hold, "started"), f"{name} was never started")
            answers = self.main_thread_answers()
            self.assertIn(("OleMainThreadWndClass", "answered"), answers, answers)
            self.assertEqual([window for window, answer in answers if answer != "answered"], [], answers)
            (hold / "go").touch()
        box = self.answer_box(process, whole.TITLE, "main-thread-2-completion")
        self.assertEqual(box.text, whole.READY + "\n\n" + e2e.winpath(self.target))
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(package.result(), e2e.OK_REPORT)

    @unittest.skipUnless(e2e.WINDOWS, "the progress window is the Windows build's")
    def test_window_shows_the_wait_while_a_scanner_holds_the_staging_folder(self):
        package = e2e.make_package(self.tmp, door=True, tools={"device_binding.exe": whole.RECORDING_TOOL})
        hold = self.tmp / "halt-warten"
        hold.mkdir()
        # Held by a scanner for 24 attempts (6 s at the program's 250 ms between them); the run is held at the
        # second lookup of the holders, 5 s (20 attempts) into the wait.
        process = self.start(package, f"pause=RmGetList:3:{e2e.winpath(hold)}",
                             documented="rename_hold=32:24:OneDrive.exe")
        self.answer_box(process, whole.CONFIRM_TITLE, "progress-wait-1-confirmation")
        self.assertTrue(self.wait_for_hold(process, hold), "the run was never held at the lookup of the holders")
        state = self.window_state()
        self.assertEqual(state.get("title"), PROGRESS_TITLE, state)
        self.assertEqual(state.get("phase"), WAITING, state)
        self.assertEqual(state.get("amount"), "Gehalten von: OneDrive.exe", state)
        self.desktop._screenshot("progress-wait-2-waiting")
        (hold / "go").touch()

        box = self.answer_box(process, whole.TITLE, "progress-wait-3-completion")
        self.assertEqual(box.text, whole.READY + "\n\n" + e2e.winpath(self.target))
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(package.result(), e2e.OK_REPORT)

    @unittest.skipUnless(e2e.WINDOWS, "the progress window is the Windows build's")
    def test_failing_run_leaves_no_window_behind(self):
        package = self.big_package(WINDOW_BULK_SIZE)
        (package.payload / "tusbshim.dll").write_bytes(b"damaged")
        process = self.start(package)
        self.answer_box(process, whole.CONFIRM_TITLE, "progress-failure-1-confirmation")
        box = self.answer_box(process, whole.TITLE, "progress-failure-2-failure")
        self.assertEqual(box.text, whole.FAILURE)
        self.assertEqual(process.wait(timeout=TIMEOUT), 1)
        self.assertEqual(package.result(), b"ERROR" + e2e.EOL + b"Payload checksum mismatch" + e2e.EOL)

    # --- natively ---

    def run_on_terminal(self, package):
        """Runs the setup with standard error on a pseudo-terminal; returns the exit status and what it wrote."""
        controller, terminal = pty.openpty()
        process = e2e.start_program([str(package.exe), "--target", str(self.target)], door=e2e.package_door(package),
                                    stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=terminal, env=self.env)
        os.close(terminal)
        process.stdin.write(b"ja\n")
        process.stdin.close()
        output = b""
        while True:
            ready, _, _ = select.select([controller], [], [], TIMEOUT)
            if not ready:
                break
            try:
                chunk = os.read(controller, 65536)
            except OSError:  # the terminal's other side is closed
                break
            if not chunk:
                break
            output += chunk
        os.close(controller)
        return process.wait(timeout=TIMEOUT), output.replace(b"\r\n", b"\n")

    @unittest.skipIf(e2e.WINDOWS, "the progress line is the native build's")
    def test_progress_line_on_a_terminal_only(self):
        package = self.big_package()
        status, output = self.run_on_terminal(package)
        self.assertEqual(status, 0, output[-2000:])
        confirmation, _, rest = output.partition(b"Fortfahren?\n\n")
        progress, _, completion = rest.partition(b"\x1b[K\n")
        self.assertTrue(completion.startswith(b"TAVO x64\n" + whole.READY.encode()), output[-2000:])
        self.assertIn(b"\r" + CHECKING.encode() + b": ", progress)
        self.assertIn(b"\r" + COPYING.encode() + b": ", progress)
        copied = progress.split(b"\r")
        self.assertTrue(any(part.startswith(COPYING.encode() + b": ") and b" %" in part for part in copied), progress)
        # The device check follows the copy on the same line; it has no amount.
        self.assertIn(progress.rpartition(b"\r")[2], (b"Geraet wird geprueft", b"Treiber wird eingerichtet"))
        self.assertNotIn(b"\n", progress)

        self.target = self.tmp / "Ziel-ohne-Terminal"
        piped = e2e.run_setup(package, "--target", str(self.target), input=b"ja\n", env=self.env,
                              timeout=TIMEOUT)
        self.assertEqual(piped.returncode, 0)
        self.assertNotIn(b"\r", piped.stderr)
        self.assertNotIn(b"Dateien werden", piped.stderr)


if __name__ == "__main__":
    e2e.main()
