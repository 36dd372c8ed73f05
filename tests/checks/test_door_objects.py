"""The door check at the objects: the build's objects pass it, and a raw call that the text check does not see,
compiled as a layer's object with that layer's own compiler and flags, fails it, named by its source file.

TAVO_BUILD_DIR names the build folder to check (a ctest run passes its own); without it, both build/native and
build/windows, which must have been built."""

import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("TAVO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
CHECK = SOURCE / "scripts" / "check-door-objects"
BUILDS = ([pathlib.Path(os.environ["TAVO_BUILD_DIR"])] if os.environ.get("TAVO_BUILD_DIR")
          else [SOURCE / "build" / "native", SOURCE / "build" / "windows"])

# Each: the planted source's name, its text, and the name the check must report for it (a pattern).
POSIX_PREAMBLE = ('#include "sys/calls_posix.hpp"\n#include <cstdio>\n#include <cstdlib>\n#include <string>\n'
                  "namespace tavo::fs {\n")
POSIX_CASES = [
    ("linkat", "int f() { return linkat(AT_FDCWD, \"a\", AT_FDCWD, \"b\", 0); }", "linkat"),
    ("symlinkat", "int f() { return symlinkat(\"a\", AT_FDCWD, \"b\"); }", "symlinkat"),
    ("mkstemp", "int f(char* name) { return mkstemp(name); }", "mkstemp"),
    ("fdopen", "FILE* f(int fd) { return fdopen(fd, \"r\"); }", "fdopen"),
    ("dup2", "int f(int a, int b) { return dup2(a, b); }", "dup2"),
    ("utimensat", "int f() { return utimensat(AT_FDCWD, \"a\", nullptr, 0); }", "utimensat"),
    ("address of close", "using Closer = int (*)(int);\nCloser f() { return &close; }", "close"),
    ("::std::remove", "int f() { return ::std::remove(\"a\"); }", "remove"),
    ("a macro naming ::unlink", "#define DROP(name) ::unlink(name)\nint f() { return DROP(\"a\"); }", "unlink"),
    ("::unlink after a quote character", "int f(const char* n) { return n[0] == '\"' ? 0 : ::unlink(n); }",
     "unlink"),
    ("std::filesystem",
     "}\n#include <filesystem>\nnamespace tavo::fs {\nbool f() { return std::filesystem::remove(\"a\"); }",
     r"std::filesystem::remove\(.*\)"),
    ("a file stream", "}\n#include <fstream>\nnamespace tavo::fs {\nvoid f() { std::ofstream(\"a\") << 1; }",
     r"std::basic_ofstream<.*"),
]
WINDOWS_PREAMBLE = ('#include "sys/calls_win.hpp"\n#include <io.h>\n#include <cstdio>\n#include <string>\n'
                    "namespace tavo::fs {\n")
WINDOWS_CASES = [
    ("CopyFile2", "HRESULT f() { return CopyFile2(L\"a\", L\"b\", nullptr); }", "CopyFile2"),
    ("CreateHardLinkW", "BOOL f() { return CreateHardLinkW(L\"a\", L\"b\", nullptr); }", "CreateHardLinkW"),
    ("SetFileTime", "BOOL f(HANDLE h, FILETIME* t) { return SetFileTime(h, t, t, t); }", "SetFileTime"),
    ("_wopen", "int f() { return _wopen(L\"a\", 0); }", "_wopen"),
    ("_wremove", "int f() { return _wremove(L\"a\"); }", "_wremove"),
    ("address of CloseHandle", "using Closer = BOOL(WINAPI*)(HANDLE);\nCloser f() { return &CloseHandle; }",
     "CloseHandle"),
]
# Calls through the door, a layer's own function and strings: no finding.
POSIX_CLEAN = ("int g(int);\n"
               "int f(const char* n) {\n"
               "  std::string s(n);\n  s += 'x';\n  return sys::unlink(s.c_str()) + sys::close(3) + g(1);\n}\n"
               "int g(int x) { return x; }")
WINDOWS_CLEAN = ("BOOL f(const wchar_t* n) { std::wstring s(n); s += L'x'; return sys::DeleteFileW(s.c_str()); }")
# A named file may use the windowing, but no file function.
WINDOWS_NAMED = ("int f(HWND w) { return MessageBoxW(w, L\"a\", L\"b\", MB_OK); }\n"
                 "HANDLE g() { return CreateFileW(L\"a\", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr); }")


def run_check(build):
    return subprocess.run([sys.executable, str(CHECK), str(build)], capture_output=True, text=True)


def is_windows(build):
    return "mingw32" in re.search(r"^CMAKE_NM:FILEPATH=(.*)$", (build / "CMakeCache.txt").read_text(), re.M).group(1)


def layer_command(build, platform_suffix):
    """The compile command of a real object of the fs layer, as [arguments], with its folder."""
    for entry in json.loads((build / "compile_commands.json").read_text()):
        if "/tavo_fs.dir/" in entry["command"] and entry["file"].endswith(platform_suffix + ".cpp"):
            return shlex.split(entry["command"]), entry["directory"]
    raise AssertionError(f"no fs object with {platform_suffix} in {build}/compile_commands.json")


def compile_as_layer(command, directory, source, output):
    arguments, skip = [], False
    for argument in command:
        if skip:
            skip = False
        elif argument in ("-o", "-c", "-MT", "-MF"):
            skip = True
        elif argument != "-MD":
            arguments.append(argument)
    result = subprocess.run([*arguments, "-o", str(output), "-c", str(source)], cwd=directory,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError(f"{source.name} does not compile:\n{result.stderr}")


class ScratchBuild:
    """A build folder that shows the real build's objects (links) beside planted ones of a target of its own."""

    def __init__(self, build, root):
        self.root = pathlib.Path(root)
        objects = self.root / "src" / "CMakeFiles"
        objects.mkdir(parents=True)
        (self.root / "CMakeCache.txt").symlink_to(build / "CMakeCache.txt")
        for target in (build / "src" / "CMakeFiles").glob("*.dir"):
            (objects / target.name).symlink_to(target)
        self.planted = objects / "tavo_planted.dir"

    def object_for(self, relative):
        path = self.planted / (relative + (".obj" if relative.endswith("_win.cpp") else ".o"))
        path.parent.mkdir(parents=True, exist_ok=True)
        return path


class DoorObjectsCheck(unittest.TestCase):
    def builds(self):
        for build in BUILDS:
            self.assertTrue((build / "CMakeCache.txt").is_file() and (build / "src" / "CMakeFiles").is_dir(),
                            f"{build} is not built: build its preset first")
            yield build

    def test_the_builds_objects_reference_no_system_function_outside_the_door(self):
        for build in self.builds():
            with self.subTest(build=build.name):
                result = run_check(build)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def plant(self, build, cases, extra):
        """Compiles each case as src/fs/planted_<n> of the build's fs layer; returns the check's lines."""
        windows = is_windows(build)
        suffix = "_win" if windows else "_posix"
        preamble = WINDOWS_PREAMBLE if windows else POSIX_PREAMBLE
        command, directory = layer_command(build, suffix)
        with tempfile.TemporaryDirectory() as root:
            scratch = ScratchBuild(build, root)
            jobs = []
            for number, (_, text, _) in enumerate(cases):
                jobs.append((f"fs/planted_{number}{suffix}.cpp", preamble + text + "\n}\n"))
            for relative, text in extra:
                jobs.append((relative, text))

            def build_one(job):
                relative, text = job
                source = pathlib.Path(root) / "sources" / relative
                source.parent.mkdir(parents=True, exist_ok=True)
                source.write_text(text)
                compile_as_layer(command, directory, source, scratch.object_for(relative))

            with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
                list(pool.map(build_one, jobs))
            result = run_check(root)
        return result

    def test_planted_raw_calls_are_named_by_their_source(self):
        for build in self.builds():
            windows = is_windows(build)
            cases = WINDOWS_CASES if windows else POSIX_CASES
            suffix = "_win" if windows else "_posix"
            preamble = WINDOWS_PREAMBLE if windows else POSIX_PREAMBLE
            extra = [(f"fs/clean{suffix}.cpp", preamble + (WINDOWS_CLEAN if windows else POSIX_CLEAN) + "\n}\n")]
            if windows:
                extra.append(("setup/message_box_win.cpp", preamble + WINDOWS_NAMED + "\n}\n"))
            result = self.plant(build, cases, extra)
            lines = result.stdout.splitlines()
            with self.subTest(build=build.name, case="the check fails"):
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            for number, (name, _, symbol) in enumerate(cases):
                with self.subTest(build=build.name, case=name):
                    named = rf"src/fs/planted_{number}{suffix}\.cpp: references (__imp_)?{symbol} outside the door$"
                    self.assertTrue(any(re.match(named, line) for line in lines), result.stdout)
            with self.subTest(build=build.name, case="calls through the door"):
                self.assertFalse([line for line in lines if line.startswith(f"src/fs/clean{suffix}.cpp")])
            if windows:
                with self.subTest(build=build.name, case="a named file's windowing and file calls"):
                    named = [line for line in lines if line.startswith("src/setup/message_box_win.cpp")]
                    self.assertEqual(named, ["src/setup/message_box_win.cpp: references __imp_CreateFileW outside "
                                             "the door"])
            with self.subTest(build=build.name, case="only the planted objects"):
                self.assertEqual([line for line in lines if line.startswith("src/") and "planted" not in line
                                  and "message_box_win" not in line], [])


if __name__ == "__main__":
    unittest.main()
