"""The format check cannot stop checking without a word in CI: with a clang-format of another
version it fails there, and outside CI it passes saying it skipped."""

import os
import pathlib
import subprocess
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent.parent / ".ci" / "format-check"


class FormatCheck(unittest.TestCase):
    def run_check(self, version, ci):
        with tempfile.TemporaryDirectory() as work:
            fake = pathlib.Path(work) / "clang-format"
            fake.write_text(f"#!/bin/sh\necho 'clang-format version {version}.0.1'\n")
            fake.chmod(0o755)
            env = {k: v for k, v in os.environ.items() if k != "CI"}
            env["CLANG_FORMAT"] = str(fake)
            if ci:
                env["CI"] = "true"
            return subprocess.run(["sh", str(CHECK)], env=env, capture_output=True, text=True)

    def test_another_version_fails_in_ci_and_is_skipped_elsewhere(self):
        for version in ("13", "15", "x"):
            with self.subTest(version=version):
                in_ci = self.run_check(version, ci=True)
                self.assertEqual(in_ci.returncode, 1, in_ci.stdout)
                self.assertIn("cannot check in CI", in_ci.stdout)
                outside = self.run_check(version, ci=False)
                self.assertEqual(outside.returncode, 0, outside.stdout)
                self.assertIn("skipped", outside.stdout)

    def test_no_formatter_fails_in_ci(self):
        env = {k: v for k, v in os.environ.items() if k != "CI"}
        env.update(CI="true", CLANG_FORMAT="/nonexistent/clang-format")
        result = subprocess.run(["sh", str(CHECK)], env=env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 1, result.stdout)


if __name__ == "__main__":
    unittest.main()
