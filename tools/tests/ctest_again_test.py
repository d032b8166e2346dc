"""scripts/ctest-again.sh on a small CTest project built here: after a run that selected its
tests with -E, the tests that failed are the ones run again, and only they."""

import os
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'ctest-again.sh')

# Each test notes its run in runs.log. "flaky" fails its first run only, "broken" every run. With
# "first" left out, "flaky" is the first test of the run and "broken" the second, while in the
# whole list those numbers belong to "first" and "flaky".
PROJECT = """cmake_minimum_required(VERSION 3.20)
project(again NONE)
enable_testing()
set(log ${CMAKE_BINARY_DIR}/runs.log)
add_test(NAME first COMMAND sh -c "echo first >> ${log}")
add_test(NAME flaky COMMAND sh -c "echo flaky >> ${log}; [ -e ${CMAKE_BINARY_DIR}/ran ] || { touch ${CMAKE_BINARY_DIR}/ran; exit 1; }")
add_test(NAME broken COMMAND sh -c "echo broken >> ${log}; exit 1")
add_test(NAME last COMMAND sh -c "echo last >> ${log}")
"""


class CtestAgain(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.TemporaryDirectory()
        self.addCleanup(self.root.cleanup)
        src = os.path.join(self.root.name, 'src')
        self.tree = os.path.join(self.root.name, 'tree')
        os.makedirs(src)
        with open(os.path.join(src, 'CMakeLists.txt'), 'w', encoding='utf-8') as f:
            f.write(PROJECT)
        subprocess.run(['cmake', '-S', src, '-B', self.tree], check=True, capture_output=True)

    def ctest(self, *args):
        return subprocess.run(['ctest', '--test-dir', self.tree, *args], capture_output=True, text=True)

    def again(self):
        return subprocess.run(['bash', SCRIPT, self.tree, 'Tests'], capture_output=True, text=True)

    def runs(self):
        with open(os.path.join(self.tree, 'runs.log'), encoding='utf-8') as f:
            names = f.read().split()
        os.remove(os.path.join(self.tree, 'runs.log'))
        return names

    def test_the_failed_tests_run_again_by_name_after_a_selected_run(self):
        cases = [
            # (tests of the first run, what runs again and how often, the script's exit code)
            (['-E', 'first|broken'], ['flaky'], 0),
            (['-E', 'first'], ['flaky', 'broken', 'broken'], 1),
            (['-R', 'broken|last'], ['broken', 'broken'], 1),
        ]
        for selection, again, code in cases:
            with self.subTest(selection=selection):
                for f in ('ran', 'runs.log'):
                    if os.path.exists(os.path.join(self.tree, f)):
                        os.remove(os.path.join(self.tree, f))
                self.assertNotEqual(self.ctest(*selection).returncode, 0)
                self.runs()
                result = self.again()
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertEqual(sorted(self.runs()), sorted(again))

    def test_no_failed_test_on_record_fails(self):
        self.assertEqual(self.ctest('-R', 'last').returncode, 0)
        result = self.again()
        self.assertEqual(result.returncode, 1)
        self.assertIn('no failed test is on record', result.stderr)


if __name__ == '__main__':
    unittest.main()
