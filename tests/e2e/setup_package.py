"""A complete setup package in a folder, built from the test fixtures: the original software, the payload,
their manifests and the package's record, with a given program file in its root. Used by the end-to-end tests, the benchmarks and the
demo; it reads no environment."""

import hashlib
import shutil
import struct
import subprocess
from pathlib import Path

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "driver"
ORIGINAL_DLL = (FIXTURES / "TavoDrv-original.dll").read_bytes()
PATCHED_DLL = (FIXTURES / "TavoDrv-patched.dll").read_bytes()

PAYLOAD_NAMES = ["TavoDrv.dll", "tusbshim.dll", "tset-template.ini", "device_binding.exe", "TAVO-starten.exe",
                 "TAVO-Treiber-installieren.exe", "TAVO-Treiber-entfernen.exe"]
TEMPLATE = (b"; TAVO editor settings\r\n"
            b"[FileBrowser]\r\nLastPath=C:/Users/Public/\r\nSortOrder=Name\r\n\r\n"
            b"[ReferenceResolver]\r\nMode=Auto\r\n\r\n"
            b"[StaticPath]\r\nTavoBackups=C:/old/Backups/\r\n\r\n"
            b"[MIDI]\r\nDevice=TAVO USB\r\n")



def sha256(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


class Package:
    def __init__(self, root: Path, exe_name: str):
        self.root = root
        self.exe = root / exe_name
        self.source = root / "Originalsoftware"
        self.payload = root / "Dateien"
        self.result_file = root / "Setup-Ergebnis.txt"
        self.software = {}  # the original software's files: relative path -> content

    def result(self):
        return self.result_file.read_bytes() if self.result_file.exists() else None


def write(path: Path, data: bytes):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def write_manifest(folder: Path, names, record: bool = True):
    """The folder's manifest listing `names`; in a package, as the package tool does, the package's record anew
    (record=False leaves it as it was: a package changed behind the tool's back)."""
    lines = [f"{sha256((folder / name).read_bytes())}  {name}\n" for name in names]
    (folder / "SHA256SUMS.txt").write_bytes("".join(lines).encode("utf-8"))
    if record and folder.name in ("Originalsoftware", "Dateien") and (folder.parent / "Dateien").is_dir():
        write_record(folder.parent)


RECORD_PLACES = ["Dateien/SHA256SUMS.txt", "Originalsoftware/SHA256SUMS.txt", "Anleitung.txt", "TAVO-Setup.exe"]
RECORD_NAME = "Signatur.txt"  # in Dateien


def record_text(root: Path) -> bytes:
    """The package's record as the package tool writes it with each manifest: the digests of those of the four
    places that are there, not signed."""
    lines = ["TAVO-Setup package record 1\n"]
    lines += [f"{sha256((root / place).read_bytes())}  {place}\n" for place in RECORD_PLACES if (root / place).is_file()]
    return "".join(lines).encode("utf-8")


def write_record(root: Path):
    (root / "Dateien" / RECORD_NAME).write_bytes(record_text(root))


SIGNATURE_CONTEXT = b"TAVO-Setup package signature 1, ECDSA P-256 with SHA-256\0"


def public_key_text(private_key: Path) -> str:
    """The one-line form of a PEM key's public key, with openssl: "ecdsa-p256:04..."."""
    der = subprocess.run(["openssl", "pkey", "-in", str(private_key), "-pubout", "-outform", "DER"],
                         capture_output=True, check=True).stdout
    return "ecdsa-p256:" + der[-65:].hex()


def raw_signature(der: bytes) -> bytes:
    """An ECDSA signature in DER (SEQUENCE of two INTEGERs) as r and s of 32 bytes each."""
    assert der[0] == 0x30
    at = 2 if der[1] < 0x80 else 3
    parts = []
    for _ in range(2):
        assert der[at] == 0x02
        length = der[at + 1]
        parts.append(int.from_bytes(der[at + 2:at + 2 + length], "big").to_bytes(32, "big"))
        at += 2 + length
    return b"".join(parts)


def sign_record(root: Path, private_key: Path, text: bytes = None):
    """Signs the package's record (as it is now, or `text`) with a PEM key, as the package tool's sign does,
    with openssl: the tests of the Windows build sign without the Linux build of the tool."""
    part = (record_text(root) if text is None else text) + f"key {public_key_text(private_key)}\n".encode()
    der = subprocess.run(["openssl", "dgst", "-sha256", "-sign", str(private_key)], input=SIGNATURE_CONTEXT + part,
                         capture_output=True, check=True).stdout
    (root / "Dateien" / RECORD_NAME).write_bytes(part + f"signature {raw_signature(der).hex()}\n".encode())


def software_files(count: int, presets: bool):
    """The original software's files (relative path -> content), at least the three that the checks need."""
    files = {
        "App/Bin/Tavo.exe": b"MZ TAVO editor\x00" * 64,
        "App/Bin/TavoDrv.dll": ORIGINAL_DLL,
        "App/Bin/tset.ini": b"[Old]\r\nKey=original settings\r\n",
        "App/Lib/Sprache/de.txt": "Grüße\n".encode("utf-8"),
        "Tavo/OS/tavo-os-1.1.bin": bytes(range(256)) * 40,
        "Tavo/Liesmich.txt": b"TAVO 1.1\n",
    }
    if presets:
        files["Presets/Werk/Bass 01.tvp"] = b"preset bass"
        files["Presets/Werk/Grüße/Fläche.tvp"] = b"preset pad"
    i = 0
    while len(files) < count:
        folder = ["App/Lib", "Tavo/Samples", "Tavo/OS/Module"][i % 3]
        files[f"{folder}/teil-{i:04d}.dat"] = (f"content {i}\n".encode() * (1 + i % 7))
        i += 1
    return files


def windows_program(text: bytes, machine: int = 0x8664, magic: int = 0x20B, subsystem: int = 3,
                    characteristics: int = 0x0022, certificate: bytes = b"") -> bytes:
    """The headers of a Windows program (x64, PE32+, console by default) followed by `text`: what the package
    tool reads of a program, without any code. A `certificate` goes at the end, where its table (data directory
    entry 4 of a PE32+ header) points: a signed program, as far as the headers tell."""
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 64)
    coff = struct.pack("<HHIIIHH", machine, 0, 0, 0, 0, 240, characteristics)
    optional = bytearray(240)
    struct.pack_into("<H", optional, 0, magic)
    struct.pack_into("<H", optional, 68, subsystem)
    if certificate:
        struct.pack_into("<I", optional, 108, 16)
        struct.pack_into("<II", optional, 112 + 4 * 8, 64 + 4 + 20 + 240 + len(text), len(certificate))
    return bytes(dos) + b"PE\0\0" + coff + bytes(optional) + text + certificate


def make_package(parent: Path, name: str, *, program: Path, software_count: int = 120, presets: bool = True,
                 extra_software: dict = None, tools: dict = None) -> Package:
    """A complete setup package with `program` (the setup) in its root, under its own name. extra_software adds
    files (relative path -> content) to the original software and its manifest. tools maps payload names to
    programs that stand in for the package's outside programs; other payload programs are dummy bytes."""
    package = Package(parent / name, program.name)
    package.root.mkdir(parents=True)
    shutil.copy2(program, package.exe)

    package.software = {**software_files(software_count, presets), **(extra_software or {})}
    for rel, data in package.software.items():
        write(package.source / rel, data)
    write_manifest(package.source, sorted(package.software))

    payload = {
        "TavoDrv.dll": PATCHED_DLL,
        "tusbshim.dll": b"MZ tusbshim\x00" * 16,
        "tset-template.ini": TEMPLATE,
        "device_binding.exe": windows_program(b"device binding placeholder"),
        "TAVO-starten.exe": windows_program(b"starter", subsystem=2),
        "TAVO-Treiber-installieren.exe": windows_program(b"installer placeholder"),
        "TAVO-Treiber-entfernen.exe": windows_program(b"remover"),
    }
    for rel, data in payload.items():
        write(package.payload / rel, data)
    for rel, program in (tools or {}).items():
        shutil.copy2(program, package.payload / rel)
    write_manifest(package.payload, PAYLOAD_NAMES)
    write(package.root / "Anleitung.txt", "Anleitung für TAVO x64\r\n".encode("cp1252"))
    write_record(package.root)
    return package
