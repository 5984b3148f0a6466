"""What the independent file readers share: running the world tests to write their files,
and a list of the fields that did not read as expected."""
import os
import subprocess
import sys


def write_with_tests(tests, gtest_filter, env_var, path):
    """Runs the one world test that writes its files to path (named by env_var)."""
    env = dict(os.environ, **{env_var: path})
    subprocess.run([tests, f"--gtest_filter={gtest_filter}"], env=env, check=True, stdout=subprocess.DEVNULL)


class Checks:
    def __init__(self):
        self.errors = []

    def __call__(self, what, got, want):
        if got != want:
            self.errors.append(f"{what}: {got!r} != {want!r}")

    def finish(self):
        for e in self.errors:
            print(e)
        sys.exit(1 if self.errors else 0)
