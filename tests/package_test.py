"""The release files of `cmake --build build --target package`, as a packager and a player meet
them: the Debian package (its files, its control fields, lintian, installed and removed again in
a root of its own), the tarball (its program run from another folder on the C library alone),
and the desktop's "open with" (the desktop entry and the MIME type of rida.ini)."""

import io
import os
import pathlib
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parent.parent
BUILD = pathlib.Path(os.environ["ZERARIRI_BUILD"])
VERSION = os.environ["ZERARIRI_VERSION"]
CPACK = os.environ.get("CPACK", "cpack")

# What lintian may say of the package, each tag with its reason in HACKING.md.
ACCEPTED_LINTIAN_TAGS = {"embedded-library"}

DEB_FILES = {
    "usr/bin/zerariri",
    "usr/share/man/man1/zerariri.1.gz",
    "usr/share/doc/zerariri/README.md",
    "usr/share/doc/zerariri/HACKING.md",
    "usr/share/doc/zerariri/changelog.gz",
    "usr/share/doc/zerariri/copyright",
    "usr/share/applications/zerariri.desktop",
    "usr/share/mime/packages/zerariri.xml",
    "usr/share/bash-completion/completions/zerariri",
}


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def have(*tools):
    return all(shutil.which(tool) for tool in tools)


def assert_stripped(test, program):
    sections = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run("readelf", "-SW", str(program), check=True).stdout, re.M)
    test.assertIn(".text", sections)
    test.assertEqual([s for s in sections if s.startswith(".debug_") or s in (".symtab", ".comment")], [], program)


class ReleaseFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.packages = pathlib.Path(cls.work.name) / "packages"
        made = run(CPACK, "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(cls.packages))
        if made.returncode != 0:
            raise AssertionError(f"cpack failed:\n{made.stdout}\n{made.stderr}")
        cls.deb = cls.packages / f"zerariri_{VERSION}_{deb_architecture()}.deb"
        cls.tarball = cls.packages / f"zerariri-{VERSION}-linux-{os.uname().machine}.tar.gz"

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def scratch(self):
        folder = tempfile.TemporaryDirectory(dir=self.work.name)
        self.addCleanup(folder.cleanup)
        return pathlib.Path(folder.name)

    def require_deb(self):
        if not have("dpkg-deb"):
            self.skipTest("dpkg-deb is not installed: no Debian package is made")
        self.assertTrue(self.deb.is_file(), f"no {self.deb.name} among {os.listdir(self.packages)}")

    def test_deb_holds_the_program_its_pages_and_the_desktops_files(self):
        self.require_deb()
        listing = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(self.deb)], capture_output=True, check=True).stdout
        root = self.scratch()
        with tarfile.open(fileobj=io.BytesIO(listing)) as archive:
            files = {m.name.removeprefix("./") for m in archive.getmembers() if not m.isdir()}
            archive.extractall(root)
        self.assertEqual(files, DEB_FILES)
        assert_stripped(self, root / "usr/bin/zerariri")
        copyright_text = (root / "usr/share/doc/zerariri/copyright").read_text()
        self.assertIn("Seed 3f5a44bb maintainers", copyright_text)
        self.assertIn("the project states none", copyright_text)

    def test_deb_control_fields(self):
        self.require_deb()
        fields = dict(re.findall(r"^(\w[\w-]*): (.*)$", run("dpkg-deb", "-f", str(self.deb), check=True).stdout, re.M))
        self.assertEqual(fields["Package"], "zerariri")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "editors")
        self.assertEqual(fields["Priority"], "optional")
        # Computed from the libraries the program needs: the C library alone where curses is linked in.
        self.assertRegex(fields["Depends"], r"^libc6 \(>= 2\.\d+\)(, |$)")
        self.assertIn("vudaz", fields["Description"])

    def test_changelog_names_this_version(self):
        if not have("dpkg-parsechangelog"):
            self.skipTest("dpkg-parsechangelog is not installed (Debian: dpkg-dev)")
        top = run("dpkg-parsechangelog", "-l", str(BUILD / "changelog"), "-S", "Version", check=True).stdout.strip()
        self.assertEqual(top, VERSION)

    def test_lintian_says_only_what_hacking_names(self):
        self.require_deb()
        if not have("lintian"):
            self.skipTest("lintian is not installed")
        said = run("lintian", "--no-cfg", str(self.deb)).stdout
        tags = set(re.findall(r"^[EW]: zerariri[^:]*: (\S+)", said, re.M))
        self.assertLessEqual(tags, ACCEPTED_LINTIAN_TAGS, said)
        hacking = (SOURCE / "HACKING.md").read_text()
        for tag in ACCEPTED_LINTIAN_TAGS:
            self.assertTrue(f"`{tag}`" in hacking, f"HACKING.md does not name {tag}")

    def test_deb_installs_works_and_goes_again(self):
        self.require_deb()
        if os.geteuid() != 0:
            self.skipTest("dpkg installs only as root, as CI runs")
        root = self.scratch()
        admin = root / "var/lib/dpkg"
        for folder in ("info", "updates"):
            (admin / folder).mkdir(parents=True)
        # The packages the program depends on, as this machine has them installed, so that dpkg
        # checks its Depends against them rather than being told to ignore them.
        depends = run("dpkg-deb", "-f", str(self.deb), "Depends", check=True).stdout
        wanted = {re.match(r"\s*([\w.+-]+)", d).group(1) for d in depends.split(",")}
        stanzas = pathlib.Path("/var/lib/dpkg/status").read_text().split("\n\n")
        (admin / "status").write_text("\n\n".join(s for s in stanzas if re.match(r"Package: (\S+)", s)
                                                 and re.match(r"Package: (\S+)", s).group(1) in wanted) + "\n")
        installed = run("dpkg", f"--root={root}", "-i", str(self.deb))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)

        version = run(str(root / "usr/bin/zerariri"), "--version")
        self.assertEqual(version.stdout, f"zerariri {VERSION}\n")
        if have("man"):
            page = run("man", "-w", "zerariri", env=dict(os.environ, MANPATH=str(root / "usr/share/man")))
            self.assertEqual(page.stdout.strip(), str(root / "usr/share/man/man1/zerariri.1.gz"))
        completion = root / "usr/share/bash-completion/completions/zerariri"
        offered = run("bash", "-c", 'source "$1"; COMP_WORDS=(zerariri --ex); COMP_CWORD=1; _zerariri; '
                      'printf "%s\\n" "${COMPREPLY[@]}"', "bash", str(completion))
        self.assertEqual(offered.stdout, "--export\n")

        removed = run("dpkg", f"--root={root}", "-r", "zerariri")
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        left = [str(p.relative_to(root)) for p in root.rglob("*") if not p.is_relative_to(root / "var")]
        self.assertEqual(left, [])

    def test_tarball_runs_from_any_folder_on_the_c_library_alone(self):
        folder = f"zerariri-{VERSION}-linux-{os.uname().machine}"
        with tarfile.open(self.tarball) as archive:
            names = sorted(archive.getnames())
            unpacked = self.scratch()
            archive.extractall(unpacked)
        self.assertEqual(names, [f"{folder}/{n}" for n in ("README.md", "zerariri", "zerariri.1")])
        program = unpacked / folder / "zerariri"
        assert_stripped(self, program)
        elsewhere = self.scratch()
        version = run(str(program), "--version", cwd=elsewhere)
        self.assertEqual(version.stdout, f"zerariri {VERSION}\n")
        checked = run(str(program), "--check", cwd=elsewhere)
        self.assertEqual((checked.returncode, checked.stderr), (2, "rida.ini: no such file\n"))

        libraries = re.findall(r"^\s*(\S+)", run("ldd", str(program), check=True).stdout, re.M)
        self.assertEqual([name for name in libraries if not re.match(r"(linux-vdso|/lib.*/ld-linux|libc\.so)", name)],
                         [], libraries)
        # The newest C library version any of its symbols needs is the one the README names.
        symbols = run("readelf", "--dyn-syms", "-W", str(program), check=True).stdout
        needed = max(re.findall(r"@GLIBC_(\d+\.\d+)", symbols), key=lambda v: tuple(map(int, v.split("."))))
        self.assertTrue(f"glibc {needed} or newer" in (SOURCE / "README.md").read_text(),
                        f"the README does not say that the tarball needs glibc {needed} or newer")


def deb_architecture():
    if not have("dpkg"):
        return "unknown"
    return run("dpkg", "--print-architecture", check=True).stdout.strip()


class OpenWith(unittest.TestCase):
    """The desktop entry opens rida.ini in a terminal; the MIME type names the file."""

    entry = SOURCE / "packaging/zerariri.desktop"

    def test_desktop_entry_is_valid_and_opens_a_file_in_a_terminal(self):
        if not have("desktop-file-validate"):
            self.skipTest("desktop-file-validate is not installed (Debian: desktop-file-utils)")
        checked = run("desktop-file-validate", str(self.entry))
        self.assertEqual((checked.returncode, checked.stdout), (0, ""))
        lines = self.entry.read_text().splitlines()
        for line in ("Exec=zerariri %f", "Terminal=true", "MimeType=application/x-vudaz-scenario;"):
            self.assertIn(line, lines)

    def test_rida_ini_is_the_scenario_and_opens_in_zerariri(self):
        if not have("xdg-mime", "mimetype", "update-mime-database", "update-desktop-database"):
            self.skipTest("xdg-mime, mimetype, update-mime-database or update-desktop-database is not installed "
                          "(Debian: xdg-utils, libfile-mimeinfo-perl, shared-mime-info, desktop-file-utils)")
        with tempfile.TemporaryDirectory() as work:
            work = pathlib.Path(work)
            data = work / "data"
            (data / "mime/packages").mkdir(parents=True)
            (data / "applications").mkdir()
            files = work / "files"
            files.mkdir()
            (files / "rida.ini").write_bytes(bytes(1856))
            (files / "other.ini").write_bytes(bytes(1856))
            env = dict(os.environ, XDG_DATA_HOME=str(data), XDG_DATA_DIRS="/usr/share", XDG_CONFIG_HOME=str(work),
                       XDG_CURRENT_DESKTOP="")

            def filetype(name):
                return run("xdg-mime", "query", "filetype", str(files / name), env=env).stdout.strip()

            self.assertNotEqual(filetype("rida.ini"), "application/x-vudaz-scenario")  # not yet known
            shutil.copy(SOURCE / "packaging/zerariri.xml", data / "mime/packages")
            shutil.copy(self.entry, data / "applications")
            run("update-mime-database", str(data / "mime"), check=True)
            run("update-desktop-database", str(data / "applications"), check=True)
            self.assertEqual(filetype("rida.ini"), "application/x-vudaz-scenario")
            self.assertNotEqual(filetype("other.ini"), "application/x-vudaz-scenario")
            default = run("xdg-mime", "query", "default", "application/x-vudaz-scenario", env=env).stdout.strip()
            self.assertEqual(default, "zerariri.desktop")


if __name__ == "__main__":
    unittest.main()
