"""The link checker on three small archives built here: clean, then with an unstated use and a
cycle planted."""

import io
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import checklinks  # noqa: E402

# zep_app over zep_base; zep_side stands apart. Each source is one archive.
SOURCES = {
    'zep_base': 'int Base(void) { return 1; }\n',
    'zep_app': 'int Base(void);\nint App(void) { return Base() + 1; }\n',
    'zep_side': 'int Side(void) { return 3; }\n',
}
LINKS = {'zep_base': [], 'zep_app': ['zep_base'], 'zep_side': []}


def run(sources=None, links=None):
    with tempfile.TemporaryDirectory() as root:
        files = []
        for name, text in (sources or SOURCES).items():
            src = os.path.join(root, name + '.c')
            with open(src, 'w', encoding='utf-8') as f:
                f.write(text)
            obj = os.path.join(root, name + '.o')
            lib = os.path.join(root, 'lib' + name + '.a')
            subprocess.run(['cc', '-c', src, '-o', obj], check=True)
            subprocess.run(['ar', 'rcs', lib, obj], check=True)
            files.append(f'{name}|{lib}')
        with open(os.path.join(root, 'targets.txt'), 'w', encoding='utf-8') as f:
            for name, deps in (links or LINKS).items():
                f.write('|'.join([name, 'library', root, '', ','.join(deps), '']) + '\n')
        with open(os.path.join(root, 'files.txt'), 'w', encoding='utf-8') as f:
            f.write('\n'.join(files) + '\n')
        out = io.StringIO()
        with redirect_stdout(out):
            code = checklinks.main(['--root', root, '--targets', os.path.join(root, 'targets.txt'),
                                    '--files', os.path.join(root, 'files.txt')])
        return code, sorted(out.getvalue().splitlines())


class LinkCheckerTest(unittest.TestCase):
    def test_stated_uses_pass(self):
        self.assertEqual(run(), (0, []))

    def test_unstated_uses_and_cycles_fail_naming_them(self):
        cases = [
            ('a use no link line states', SOURCES, dict(LINKS, zep_app=[]),
             ['zep_app uses Base of zep_base, but does not link zep_base']),
            ('two libraries that use each other', dict(SOURCES, zep_base='int App(void);\nint Base(void) { return App(); }\n'),
             dict(LINKS, zep_base=['zep_app']),
             ['the symbols the libraries use form a cycle: zep_app -> zep_base -> zep_app']),
        ]
        for name, sources, links, expected in cases:
            with self.subTest(name):
                self.assertEqual(run(sources, links), (1, expected))


if __name__ == '__main__':
    unittest.main()
