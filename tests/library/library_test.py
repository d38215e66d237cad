"""The engine as other programs get it: public headers that stand alone, a shared library that exports
the public API and nothing else, and an ABI that stays compatible with its major version's
baseline (packaging/abi/libkalo-xls.so.MAJOR.abi).

Run by CTest with the environment its CMakeLists.txt sets; name the test classes on the command line.
"""

import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

SOURCE_DIR = Path(os.environ["KALO_SOURCE_DIR"])
PUBLIC_DIR = SOURCE_DIR / "include"
GENERATED_DIR = Path(os.environ["KALO_GENERATED_INCLUDE_DIR"])
LIBRARY = Path(os.environ["KALO_LIBRARY"])
MAJOR = os.environ["KALO_VERSION_MAJOR"]
LIBRARY_VERSION = os.environ["KALO_LIBRARY_VERSION"]


def run(arguments, **options):
    return subprocess.run(arguments, capture_output=True, text=True, **options)


def public_headers():
    return sorted((PUBLIC_DIR / "kalo").glob("*.h")) + [GENERATED_DIR / "kalo/version.h"]


def public_names():
    """The classes and functions the headers mark KALO_API, and every class they declare (whose members
    may be marked one by one)."""
    marked, declared = set(), set()
    for header in public_headers():
        text = header.read_text()
        marked |= set(re.findall(r"\b(?:class|struct) KALO_API (\w+)", text))
        marked |= set(re.findall(r"^KALO_API [^;(]*?\b(\w+)\(", text, re.MULTILINE))
        declared |= set(re.findall(r"^(?:class|struct) (\w+)", text, re.MULTILINE))
    return marked, declared


class HeaderTest(unittest.TestCase):
    def test_each_reaches_only_public_headers_and_the_standard_library(self):
        allowed = (PUBLIC_DIR / "kalo", GENERATED_DIR / "kalo")
        for header in public_headers():
            with self.subTest(header=header.name):
                result = run([os.environ["KALO_CXX"], "-std=c++20", "-M", "-x", "c++", f"-I{PUBLIC_DIR}",
                              f"-I{GENERATED_DIR}", str(header)])
                self.assertEqual(result.returncode, 0, result.stderr)
                dependencies = result.stdout.replace("\\\n", " ").split(":", 1)[1].split()
                for dependency in map(Path, dependencies):
                    path = dependency.resolve()
                    if path.is_relative_to(SOURCE_DIR) or path.is_relative_to(GENERATED_DIR.parent):
                        self.assertTrue(any(path.parent == folder for folder in allowed), dependency)
                    else:
                        self.assertTrue(str(path).startswith("/usr/"), dependency)


class ExportTest(unittest.TestCase):
    def test_named_by_its_major_version(self):
        result = run(["readelf", "--dynamic", str(LIBRARY)])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"Library soname: [libkalo-xls.so.{MAJOR}]", result.stdout)
        self.assertEqual(LIBRARY.resolve().name, f"libkalo-xls.so.{LIBRARY_VERSION}")

    def test_exports_the_public_api_and_nothing_else(self):
        result = run(["nm", "--dynamic", "--defined-only", "--demangle", str(LIBRARY)])
        self.assertEqual(result.returncode, 0, result.stderr)
        symbols = [line.split(" ", 2)[2] for line in result.stdout.splitlines()]
        marked, declared = public_names()
        public = marked | declared
        exported = set()
        for symbol in symbols:
            name = re.sub(r"^(typeinfo name for |typeinfo for |vtable for |VTT for )", "", symbol)
            match = re.match(r"kalo::(?:xls::)?(\w+)", name)
            self.assertTrue(match and match.group(1) in public, f"exported but not public: {symbol}")
            exported.add(match.group(1))
        # A class or function marked KALO_API and not exported would fail to link in programs.
        self.assertEqual(sorted(marked - exported), [])


class AbiTest(unittest.TestCase):
    def test_compatible_with_the_baseline_of_its_major_version(self):
        """abidiff's exit status is a bit mask: 1 an error, 2 a usage error, 4 a change of a function's or
        type's ABI (a class's layout, a parameter's type), 8 a removed function. New functions and types
        are allowed within a major version and left out of the comparison."""
        with tempfile.TemporaryDirectory() as work:
            result = run(["abidiff", "--no-added-syms", "--headers-dir2", str(PUBLIC_DIR / "kalo"),
                          "--headers-dir2", str(GENERATED_DIR / "kalo"), os.environ["KALO_ABI_BASELINE"],
                          str(LIBRARY)], cwd=work)
        self.assertEqual(result.returncode, 0,
                         "libkalo-xls.so is not compatible with the stored ABI (the README says when and how "
                         "to refresh it):\n" + result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
