"""The installed files and the Debian package, checked with the desktop's and Debian's own tools.

Run by CTest with the build tree in KALO_BUILD_DIR, the project version in KALO_VERSION and the built
kalo in KALO_CLI; name the test classes to run on the command line.
"""

import configparser
import contextlib
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from pathlib import Path

BUILD_DIR = Path(os.environ["KALO_BUILD_DIR"])
VERSION = os.environ["KALO_VERSION"]
CLI = os.environ["KALO_CLI"]

# The name users' desktops know the program by: changing it orphans their menu entries and settings.
APP_ID = "io.github.velmora.QuadradosMagicos"
PACKAGE = "velmora-quadrados"

# Everything an install puts under its prefix, and nothing else.
EXPECTED_FILES = {
    "bin/kalo",
    "bin/velmora-quadrados",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"share/icons/hicolor/128x128/apps/{APP_ID}.png",
    f"share/icons/hicolor/256x256/apps/{APP_ID}.png",
    "share/man/man1/kalo.1.gz",
    "share/man/man1/velmora-quadrados.1.gz",
    f"share/doc/{PACKAGE}/copyright",
    f"share/doc/{PACKAGE}/changelog.gz",
}

# A command-line option as --help and the manual page write it: -h, --out, --orders.
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")

OLE2_SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")


def run(arguments, **options):
    return subprocess.run(arguments, capture_output=True, text=True, **options)


def files_under(root):
    return {path.relative_to(root).as_posix() for path in Path(root).rglob("*") if not path.is_dir()}


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n" and header[12:16] == b"IHDR", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


@contextlib.contextmanager
def build_tree_manifest_kept():
    """Installs from the build tree (cpack's too) rewrite its install_manifest.txt, by which a user removes
    what an own `cmake --install build` put in place; the tests leave it as they found it."""
    manifest = BUILD_DIR / "install_manifest.txt"
    before = manifest.read_bytes() if manifest.exists() else None
    try:
        yield
    finally:
        if before is None:
            manifest.unlink(missing_ok=True)
        else:
            manifest.write_bytes(before)


def install(prefix, destdir=None):
    environment = dict(os.environ)
    environment.pop("DESTDIR", None)
    if destdir is not None:
        environment["DESTDIR"] = str(destdir)
    with build_tree_manifest_kept():
        result = run(["cmake", "--install", str(BUILD_DIR), "--prefix", str(prefix)], env=environment)
    assert result.returncode == 0, result.stdout + result.stderr


def expect_kalo_writes_a_square(test, kalo, folder):
    result = run([str(kalo), "3", "--check", "--out", str(folder)])
    test.assertEqual(result.returncode, 0, result.stderr)
    written = Path(folder) / "Kalo_003.XLS"
    test.assertIn("magic sum: 15\n", result.stdout)
    test.assertIn(f"wrote {written}\n", result.stdout)
    test.assertEqual(written.read_bytes()[:8], OLE2_SIGNATURE)


def render_manual_page(page):
    """The page as man shows it (plain text, ASCII hyphens) and groff's warnings about it."""
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="100", MANPAGER="cat", PAGER="cat")
    environment.pop("MAN_KEEP_FORMATTING", None)
    result = run(["man", "--warnings", "--local-file", str(page)], env=environment)
    text = result.stdout.replace("\u2010", "-").replace("\u2212", "-")
    return result.returncode, text, result.stderr


def section(text, name):
    """The lines of one section of a rendered manual page, without its heading."""
    lines = text.splitlines()
    start = lines.index(name) + 1
    end = next((i for i in range(start, len(lines)) if re.fullmatch(r"[A-Z][A-Z ]*", lines[i])), len(lines))
    return lines[start:end]


def documented_options(text):
    """The options the OPTIONS section gives an entry of its own (its tag), not those only mentioned."""
    lines = [line for line in section(text, "OPTIONS") if line.strip()]
    indent = min(len(line) - len(line.lstrip()) for line in lines)
    tags = [re.split(r"\s{2,}", line.strip())[0] for line in lines if len(line) - len(line.lstrip()) == indent]
    return {option for tag in tags for option in OPTION.findall(tag)}


class ManualPageTest(unittest.TestCase):
    pages = BUILD_DIR / "packaging"

    def test_kalo_documents_every_option_of_its_help_and_no_other(self):
        help_run = run([CLI, "--help"])
        self.assertEqual(help_run.returncode, 0, help_run.stderr)
        in_help = set(OPTION.findall(help_run.stdout))
        self.assertTrue({"-h", "--help", "--out"} <= in_help, help_run.stdout)

        status, page, warnings = render_manual_page(self.pages / "kalo.1")
        self.assertEqual(status, 0, warnings)
        documented = documented_options(page)
        self.assertEqual(sorted(in_help - documented), [], "options of kalo --help missing from kalo(1)")
        self.assertEqual(sorted(documented - in_help), [], "options in kalo(1) that kalo --help does not know")

    def test_pages_render_without_warnings(self):
        for name in ("kalo.1", "velmora-quadrados.1"):
            with self.subTest(page=name):
                status, page, warnings = render_manual_page(self.pages / name)
                self.assertEqual((status, warnings), (0, ""))
                self.assertIn(f"Velmora Quadrados Mágicos {VERSION}", page)


class StagedInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="kalo-install-")
        cls.stage = Path(cls.work.name) / "stage"
        install("/usr", destdir=cls.stage)
        cls.usr = cls.stage / "usr"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_holds_exactly_the_expected_files(self):
        self.assertEqual(files_under(self.stage), {f"usr/{name}" for name in EXPECTED_FILES})
        for name in EXPECTED_FILES:
            mode = (self.usr / name).stat().st_mode & 0o777
            self.assertEqual(mode, 0o755 if name.startswith("bin/") else 0o644, name)

    def test_desktop_entry_is_valid_and_names_what_is_installed(self):
        entry_file = self.usr / f"share/applications/{APP_ID}.desktop"
        result = run(["desktop-file-validate", str(entry_file)])
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry_file, encoding="utf-8")
        entry = parser["Desktop Entry"]
        self.assertEqual(entry["Name"], "Velmora Quadrados Mágicos")
        self.assertTrue(entry["Comment"] and entry["Comment[pt]"] and entry["Keywords"])
        self.assertEqual(entry["Terminal"], "false")
        self.assertEqual(entry["Categories"], "Education;Math;")
        self.assertTrue((self.usr / "bin" / entry["Exec"].split()[0]).is_file())
        self.assertEqual(entry["Icon"], APP_ID)

    def test_icons_are_rendered_at_their_sizes(self):
        for size in (48, 128, 256):
            with self.subTest(size=size):
                self.assertEqual(png_size(self.usr / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"),
                                 (size, size))
        svg = ElementTree.parse(self.usr / f"share/icons/hicolor/scalable/apps/{APP_ID}.svg").getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_metainfo_is_valid_and_names_what_is_installed(self):
        metainfo_file = self.usr / f"share/metainfo/{APP_ID}.metainfo.xml"
        result = run(["appstreamcli", "validate", "--no-net", str(metainfo_file)])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

        component = ElementTree.parse(metainfo_file).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("name"), "Velmora Quadrados Mágicos")
        launchable = component.find("launchable")
        self.assertEqual(launchable.get("type"), "desktop-id")
        self.assertTrue((self.usr / "share/applications" / launchable.text).is_file())
        provided = {binary.text for binary in component.iterfind("provides/binary")}
        self.assertEqual(provided, {path.name for path in (self.usr / "bin").iterdir()})
        self.assertIsNotNone(component.find("content_rating"))
        self.assertTrue(component.findtext("screenshots/screenshot/image").startswith("https://"))

    def test_this_version_has_its_release_notes(self):
        metainfo = ElementTree.parse(self.usr / f"share/metainfo/{APP_ID}.metainfo.xml").getroot()
        self.assertEqual(metainfo.find("releases/release").get("version"), VERSION,
                         "the newest <release> of the AppStream data is not the project's version")
        with gzip.open(self.usr / f"share/doc/{PACKAGE}/changelog.gz", "rt", encoding="utf-8") as changelog:
            first_line = changelog.readline()
        self.assertTrue(first_line.startswith(f"{PACKAGE} ({VERSION}) "),
                        f"the changelog's newest entry is not the project's version: {first_line}")

    def test_installs_and_runs_under_any_prefix(self):
        prefix = Path(self.work.name) / "a prefix with spaces"
        install(prefix)
        self.assertEqual(files_under(prefix), EXPECTED_FILES)
        output = Path(self.work.name) / "out"
        output.mkdir()
        expect_kalo_writes_a_square(self, prefix / "bin/kalo", output)


class DebPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="kalo-deb-")
        cls.work_dir = Path(cls.work.name)
        with build_tree_manifest_kept():
            result = run(["cpack", "-G", "DEB", "--config", str(BUILD_DIR / "CPackConfig.cmake"),
                          "-B", str(cls.work_dir / "out")])
        assert result.returncode == 0, result.stdout + result.stderr
        cls.architecture = run(["dpkg", "--print-architecture"]).stdout.strip()
        cls.debs = sorted((cls.work_dir / "out").glob("*.deb"))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def deb(self):
        self.assertEqual([deb.name for deb in self.debs], [f"{PACKAGE}_{VERSION}_{self.architecture}.deb"])
        return self.debs[0]

    def test_holds_the_installed_files_owned_by_root_with_debian_modes(self):
        listing = run(["dpkg-deb", "--contents", str(self.deb())])
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files = {}
        for line in listing.stdout.splitlines():
            mode, owner, _size, _date, _time, name = line.split(maxsplit=5)
            self.assertEqual(owner, "root/root", line)
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", line)
            else:
                files[name.removeprefix("./")] = mode
        self.assertEqual(set(files), {f"usr/{name}" for name in EXPECTED_FILES})
        for name, mode in files.items():
            self.assertEqual(mode, "-rwxr-xr-x" if name.startswith("usr/bin/") else "-rw-r--r--", name)

    def test_fields(self):
        deb = str(self.deb())
        fields = {}
        for name in ("Package", "Version", "Architecture", "Section", "Priority", "Maintainer", "Homepage",
                     "Depends", "Description", "Installed-Size"):
            fields[name] = run(["dpkg-deb", "--field", deb, name]).stdout.strip()
        self.assertEqual(fields["Package"], PACKAGE)
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Architecture"], self.architecture)
        self.assertEqual(fields["Section"], "math")
        self.assertEqual(fields["Priority"], "optional")
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        self.assertEqual(fields["Homepage"], "https://velmora.example/")
        self.assertRegex(fields["Installed-Size"], r"^[1-9][0-9]*$")
        synopsis, _, extended = fields["Description"].partition("\n")
        self.assertEqual(synopsis, "magic squares of order 3 to 250, saved as Excel 97-2003 workbooks")
        self.assertIn("kalo", extended)

        # Found by dpkg-shlibdeps in the binaries, each with the version it needs; the platform plugin
        # is named by hand.
        depends = {match.group(1): match.group(2) for match in
                   re.finditer(r"([a-z0-9.+-]+)(?: \(([^)]*)\))?(?:, |$)", fields["Depends"])}
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
            self.assertRegex(depends.get(library) or "", r"^>= ", f"{library} in {fields['Depends']}")
        self.assertIn("qt6-qpa-plugins", depends)

    def test_extracted_package_runs_kalo(self):
        root = self.work_dir / "extracted"
        result = run(["dpkg-deb", "--extract", str(self.deb()), str(root)])
        self.assertEqual(result.returncode, 0, result.stderr)
        output = self.work_dir / "squares"
        output.mkdir()
        expect_kalo_writes_a_square(self, root / "usr/bin/kalo", output)
        for binary in (root / "usr/bin").iterdir():
            description = run(["file", "--brief", str(binary)]).stdout
            self.assertIn("ELF", description, binary.name)
            self.assertNotIn("not stripped", description, binary.name)

    def test_lintian_finds_no_errors(self):
        result = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", str(self.deb())])
        print(result.stdout, end="", file=sys.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")


if __name__ == "__main__":
    unittest.main()
