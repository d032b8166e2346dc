"""The include-edge checker on a small tree: clean, then with one wrong edge planted at a time."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import checkdeps  # noqa: E402

# Two libraries (zep_app over zep_base, hidden symbols), a program, a test of zep_app with a
# helper header, and a library of three families (fam/one, fam/two over fam/core); the READMEs
# name each folder with code in the three ways that count.
FILES = {
    'README.md': '# fixture\n`base/` (`base/internal/Detail.h`) and `app`; the program `prog/Main.cpp`; `fam/`\n',
    'fam/README.md': '# fam\n`core/` under `one/` and `two/`\n',
    'base/Base.h': '#pragma once\n#include <cstdint>\nZEP_PUBLIC_BEGIN(zep_base)\nint Base();\n'
                   'ZEP_PUBLIC_END(zep_base)\n',
    'base/Base.cpp': '#include "base/Base.h"\n#include "base/internal/Detail.h"\n',
    'base/internal/Detail.h': '#pragma once\n',
    'app/App.h': '#pragma once\n#include "base/Base.h"\n',
    'app/App.cpp': '#include "app/App.h"\n',
    'app/tests/Helper.h': '#pragma once\n#include "app/App.h"\n',
    'app/tests/AppTest.cpp': '#include "app/tests/Helper.h"\n',
    'prog/Main.h': '#pragma once\n',
    'prog/Main.cpp': '#include "prog/Main.h"\n#include "app/App.h"\n',
    'fam/core/Core.h': '#pragma once\n',
    'fam/core/Core.cpp': '#include "fam/core/Core.h"\n',
    'fam/one/One.cpp': '#include "fam/core/Core.h"\n',
    'fam/two/Two.h': '#pragma once\n',
    'fam/two/Two.cpp': '#include "fam/two/Two.h"\n#include "fam/core/Core.h"\n',
}

# name, kind, folder, sources, link libraries, interface link libraries
TARGETS = [
    ('zep_base', 'hidden-library', 'base', ['Base.cpp'], [], []),
    ('zep_app', 'library', 'app', ['App.cpp'], ['zep_base'], ['zep_base']),
    ('app_tests', 'other', 'app', ['tests/AppTest.cpp'], ['zep_app'], []),
    ('Prog', 'other', 'prog', ['Main.cpp'], ['zep_app'], []),
    ('zep_fam', 'library', 'fam', ['core/Core.cpp', 'one/One.cpp', 'two/Two.cpp'], [], []),
]

TABLE = '''# fixture
zep_base:
zep_app: zep_base   # a comment
zep_fam:
fam/core:
fam/one: fam/core
fam/two: fam/core
'''


def run(files=None, targets=None, table=TABLE, whole_tree=True, skip=()):
    with tempfile.TemporaryDirectory() as root:
        for path, text in (files or FILES).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
        with open(os.path.join(root, 'targets.txt'), 'w', encoding='utf-8') as f:
            for name, kind, folder, sources, links, ilinks in targets or TARGETS:
                f.write('|'.join([name, kind, os.path.join(root, folder), ','.join(sources),
                                  ','.join(links), ','.join(ilinks)]) + '\n')
        with open(os.path.join(root, 'table.txt'), 'w', encoding='utf-8') as f:
            f.write(table)
        out = io.StringIO()
        args = ['--root', root, '--targets', os.path.join(root, 'targets.txt'),
                '--table', os.path.join(root, 'table.txt')]
        for s in skip:
            args += ['--skip', s]
        with redirect_stdout(out):
            code = checkdeps.main(args + (['--whole-tree'] if whole_tree else []))
        return code, out.getvalue().replace(root + '/', '')


def planted(path, line):
    files = dict(FILES)
    files[path] = files.get(path, '') + line + '\n'
    return files


def with_target(name, **change):
    fields = ('name', 'kind', 'folder', 'sources', 'links', 'ilinks')
    out = []
    for t in TARGETS:
        row = dict(zip(fields, t))
        if row['name'] == name:
            row.update(change)
        out.append(tuple(row[f] for f in fields))
    return out


class CheckerTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run()
        self.assertEqual((code, out), (0, ''))

    def test_wrong_edges_fail_naming_the_edge(self):
        no_public = dict(FILES)
        no_public['base/Base.h'] = '#pragma once\nint Base();\n'
        cases = [
            ('edge against the table',
             planted('base/Base.cpp', '#include "app/App.h"'), TARGETS, TABLE,
             ['base/Base.cpp:3: zep_base includes app/App.h of zep_app; the row "zep_base:" '
              'does not allow zep_app',
              'base/Base.cpp:3: includes app/App.h of zep_app, but zep_base does not link zep_app']),
            ('header of a library the target does not link',
             planted('fam/one/One.cpp', '#include "base/Base.h"'), TARGETS,
             TABLE.replace('zep_fam:', 'zep_fam: zep_base'),
             ['fam/one/One.cpp:2: includes base/Base.h of zep_base, but zep_fam does not link '
              'zep_base']),
            ('public header over a private link', FILES,
             with_target('zep_app', ilinks=[]), TABLE,
             ['app/App.h:2: a header of zep_app includes base/Base.h, but zep_app links zep_base '
              'only PRIVATE']),
            ('internal header of another library',
             planted('app/App.cpp', '#include "base/internal/Detail.h"'), TARGETS, TABLE,
             ['app/App.cpp:2: includes base/internal/Detail.h, internal to zep_base',
              'base/internal/Detail.h: included outside zep_base, which hides its symbols, '
              'but does not open ZEP_PUBLIC_BEGIN(zep_base)']),
            ('a test helper passes the edge on to the test',
             planted('app/tests/Helper.h', '#include "fam/two/Two.h"'), TARGETS, TABLE,
             ['app/tests/Helper.h:3: includes fam/two/Two.h of zep_fam, but app_tests does not '
              'link zep_fam']),
            ('header of a program', planted('app/App.cpp', '#include "prog/Main.h"'),
             TARGETS, TABLE,
             ['app/App.cpp:2: includes prog/Main.h of Prog, which is not a library']),
            ('hidden library without its export', no_public, TARGETS, TABLE,
             ['base/Base.h: included outside zep_base, which hides its symbols, but does not '
              'open ZEP_PUBLIC_BEGIN(zep_base)']),
            ('family over a sibling family', planted('fam/one/One.cpp', '#include "fam/two/Two.h"'),
             TARGETS, TABLE,
             ['fam/one/One.cpp:2: fam/one includes fam/two/Two.h, but the row "fam/one:" does '
              'not name fam/two']),
            ('library without a row', FILES, TARGETS, TABLE.replace('zep_app: zep_base', ''),
             ['library zep_app has no row in the table',
              'app/App.h:2: zep_app includes base/Base.h of zep_base; the row "zep_app:" does '
              'not allow zep_base']),
            ('row of a library that is gone', FILES, TARGETS, TABLE + 'zep_gone: zep_base\n',
             ['table row zep_gone: no such library']),
            ('row of a folder that is gone', FILES, TARGETS, TABLE + 'fam/three: fam/core\n',
             ['table row fam/three: no such folder']),
            ('row without a colon', FILES, TARGETS, TABLE + 'zep_odd zep_base\n',
             ['table.txt:8: a row reads "name: dependencies"']),
            ('two rows that use each other', FILES, TARGETS,
             TABLE.replace('zep_base:', 'zep_base: zep_app'),
             ['the rows of table.txt form a cycle: zep_app -> zep_base -> zep_app']),
            ('a cycle through three rows', FILES, TARGETS,
             TABLE.replace('zep_base:', 'zep_base: zep_fam').replace('zep_fam:', 'zep_fam: zep_app'),
             ['the rows of table.txt form a cycle: zep_app -> zep_base -> zep_fam -> zep_app']),
            ('three rows that reach each other, named by the shortest cycle', FILES, TARGETS,
             TABLE.replace('zep_base:', 'zep_base: zep_app zep_fam').replace('zep_fam:', 'zep_fam: zep_base'),
             ['the rows of table.txt form a cycle: zep_app -> zep_base -> zep_app '
              '(zep_app, zep_base, zep_fam reach each other)']),
            ('a row that names itself', FILES, TARGETS, TABLE.replace('zep_fam:', 'zep_fam: zep_fam'),
             ['the rows of table.txt form a cycle: zep_fam -> zep_fam']),
            ('folders with code that no README names', dict(FILES, **{
                'README.md': '# fixture\n`base/`, `base/internal` and `fam/`; `apps/`, prog in prose\n',
                'fam/README.md': '# fam\n`core/` under `one/`; two stands apart\n'}), TARGETS, TABLE,
             ['app: code without a README.md, and README.md does not name `app/`',
              'prog: code without a README.md, and README.md does not name `prog/`',
              'fam/two: code without a README.md, and fam/README.md does not name `two/`']),
            ('a library that links one the table keeps it from including', FILES,
             with_target('zep_base', links=['zep_app']), TABLE,
             ['the link lines of the libraries form a cycle: zep_app -> zep_base -> zep_app']),
            ('folder rows that use each other', FILES, TARGETS,
             TABLE.replace('fam/core:', 'fam/core: fam/two'),
             ['the folder rows of table.txt form a cycle: fam/core -> fam/two -> fam/core']),
        ]
        for name, files, targets, table, expected in cases:
            with self.subTest(name):
                code, out = run(files, targets, table)
                self.assertEqual(code, 1)
                self.assertEqual(sorted(out.splitlines()), sorted(expected))

    def test_allowed_edges_pass(self):
        cases = [
            ('family over the shared core', planted('fam/one/One.cpp', '#include "fam/core/Core.h"')),
            ('own internal header', planted('base/Base.cpp', '#include "base/internal/Detail.h"')),
            ('program through a library that links PUBLIC',
             planted('prog/Main.cpp', '#include "base/Base.h"')),
            ('header beside the includer, named from its folder',
             planted('app/App.cpp', '#include "App.h"')),
            ('a folder with a README of its own',
             dict(FILES, **{'fam/README.md': '# fam\n`core/` under `one/`\n', 'fam/two/README.md': '# two\n'})),
            ('a build tree', dict(FILES, **{'build/CMakeCache.txt': '', 'build/gen/Gen.cpp': ''})),
        ]
        for name, files in cases:
            with self.subTest(name):
                self.assertEqual(run(files), (0, ''))

    def test_stale_rows_pass_when_only_part_of_the_tree_is_configured(self):
        self.assertEqual(run(table=TABLE + 'zep_gone: zep_base\n', whole_tree=False), (0, ''))

    def test_a_left_out_folder_is_not_checked_but_the_rest_is(self):
        files = planted('app/App.cpp', '#include "fam/two/Two.h"')
        files['app/App.h'] += '#include "opt/Opt.h"\n'
        files['opt/Opt.h'] = '#pragma once\n'
        files['opt/README.md'] = '# opt\n'
        code, out = run(files, skip=['opt/'])
        self.assertEqual((code, out.splitlines()),
                         (1, ['app/App.cpp:2: includes fam/two/Two.h of zep_fam, but zep_app does '
                              'not link zep_fam',
                              'app/App.cpp:2: zep_app includes fam/two/Two.h of zep_fam; the row '
                              '"zep_app:" does not allow zep_fam']))


if __name__ == '__main__':
    unittest.main()
