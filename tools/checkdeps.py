#!/usr/bin/env python3
"""Checks every quoted include of the tree against the table of allowed library edges.

Inputs: the source root, the target map that the configure step writes (zep_targets.txt:
name|kind|source dir|sources|link libraries|interface link libraries) and the table
(cmake/Dependencies.txt). A header belongs to the library that lists it or its source of the
same name, else to the library whose sources (or, with none, whose CMakeLists) sit nearest
above it; headers in a tests/ or testdata/ folder belong to whichever target includes them.
For each include of a header of another library the checker wants:
  - the table row of the including library to name that library;
  - the including target to link it (directly, or through a library that links it PUBLIC),
    and PUBLIC when a header of the including library includes it;
  - the header not to sit in an internal/ folder, unless the includer lives in that
    library's folder (its own tests);
  - a header of a shared library built with hidden symbols to open ZEP_PUBLIC_BEGIN(library);
and for two folders that both have a folder row, the row of the including folder to name the
other. The rows must form no cycle (two libraries that use each other cannot be linked in one
order), and neither must the libraries' own link lines, which can link a library that the table
does not let them include; each cycle is named. Every folder with code has a README.md or is named in the one above
it (readme_errors). Prints one line per wrong edge, cycle or folder and exits 1 if there is any.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PUBLIC = re.compile(r'ZEP_PUBLIC_BEGIN\(\s*([A-Za-z0-9_]+)\s*\)')
HEADER_EXT = ('.h', '.hpp')
SOURCE_EXT = ('.c', '.cc', '.cpp')


class Target:
    def __init__(self, name, kind, folder, sources, links, ilinks):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.sources = sources
        self.links = links
        self.ilinks = ilinks

    @property
    def is_library(self):
        return self.kind in ('library', 'hidden-library')


def split_list(text):
    return [x for x in text.split(',') if x]


def read_targets(path, root):
    targets = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line:
                continue
            name, kind, folder, sources, links, ilinks = line.split('|')
            folder = os.path.relpath(folder, root)
            rel = []
            for s in split_list(sources):
                full = s if os.path.isabs(s) else os.path.join(root, folder, s)
                r = os.path.relpath(os.path.normpath(full), root)
                if not r.startswith('..') and os.path.isfile(os.path.join(root, r)):
                    rel.append(r)
            targets[name] = Target(name, kind, folder, rel, split_list(links), split_list(ilinks))
    return targets


def read_table(path):
    """Rows 'key: value value' ('#' starts a comment). Returns (libraries, folders, errors)."""
    libraries, folders, errors = {}, {}, []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                errors.append(f'{path}:{number}: a row reads "name: dependencies"')
                continue
            key, rest = line.split(':', 1)
            key = key.strip()
            rows = folders if '/' in key else libraries
            if key in rows:
                errors.append(f'{path}:{number}: second row for {key}')
            rows[key] = set(rest.split())
    return libraries, folders, errors


def cycles(graph):
    """One cycle through each group of nodes of `graph` (node -> successors) that reach each
    other: the shortest from the group's first node in sorted order. A node that names itself is
    a group of its own."""

    def walk(start, within=None):
        """The nodes reachable from `start` in one step or more, each with the node before it
        on a shortest path."""
        before, queue = {}, [start]
        while queue:
            nxt = []
            for node in queue:
                for w in sorted(graph.get(node, ())):
                    if w in graph and w not in before and (within is None or w in within):
                        before[w] = node
                        nxt.append(w)
            queue = nxt
        return before

    reach = {v: walk(v) for v in graph}
    out, placed = [], set()
    for v in sorted(graph):
        if v in placed or v not in reach[v]:
            continue
        group = sorted(w for w in reach[v] if v in reach[w])
        placed.update(group)
        before = walk(v, set(group))
        path = [v]
        while True:
            path.append(before[path[-1]])
            if path[-1] == v:
                break
        out.append((group, list(reversed(path))))
    return out


def cycle_errors(graph, what):
    errors = []
    for group, path in cycles(graph):
        line = f'{what} form a cycle: {" -> ".join(path)}'
        if len(group) > len(path) - 1:
            line += f' ({", ".join(group)} reach each other)'
        errors.append(line)
    return errors


def link_graph(targets):
    """Library -> the libraries its link line names, PUBLIC or PRIVATE."""
    return {t.name: {n for n in t.links + t.ilinks if n in targets and targets[n].is_library}
            for t in targets.values() if t.is_library}


CODE_EXT = HEADER_EXT + SOURCE_EXT + ('.py', '.sh')
TEST_FOLDERS = ('tests', 'testdata')


def readme_errors(root):
    """Every folder with code has a README.md, or the README.md of the nearest folder above it
    that has one names it: in backticks, its path from that folder (or from the root), alone,
    with a trailing slash or leading to a file in it (`ui`, `midi/jack/`, `res/ZepMain.rc`). A
    tests/ or testdata/ folder and the folders below it count as the folder they test. Hidden
    folders and build trees (a CMakeCache.txt) are passed over."""
    folders = set()
    for here, subs, files in os.walk(root):
        subs[:] = [d for d in subs if not d.startswith('.')
                   and not os.path.isfile(os.path.join(here, d, 'CMakeCache.txt'))]
        rel = os.path.relpath(here, root)
        if rel == '.' or not any(f.endswith(CODE_EXT) for f in files):
            continue
        names = parts(rel)
        tested = [i for i, n in enumerate(names) if n in TEST_FOLDERS]
        if tested:
            rel = '/'.join(names[:tested[0]])
        if rel:
            folders.add(rel)
    errors = []
    for folder in sorted(folders):
        if os.path.isfile(os.path.join(root, folder, 'README.md')):
            continue
        above = os.path.dirname(folder)
        while above and not os.path.isfile(os.path.join(root, above, 'README.md')):
            above = os.path.dirname(above)
        readme = os.path.join(above, 'README.md')
        try:
            with open(os.path.join(root, readme), encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            errors.append(f'{folder}: code without a README.md, and none above it')
            continue
        name = os.path.relpath(folder, above or '.')
        if not any(re.search('`' + re.escape(n) + '(/[^`]*)?`', text) for n in (name, folder)):
            errors.append(f'{folder}: code without a README.md, and {readme} does not name '
                          f'`{name}/`')
    return errors


def in_folder(path, folder):
    return folder in ('', '.') or path == folder or path.startswith(folder + '/')


def parts(path):
    return path.split('/')


class Checker:
    def __init__(self, root, targets, libraries, folders, skipped=()):
        self.root = root
        self.skipped = list(skipped)
        self.targets = targets
        self.table = libraries
        self.folder_rows = folders
        self.errors = []
        self.owner_of = {}  # file -> owning target name, or None for test-private headers
        self.source_targets = {}  # source file -> targets that compile it
        for t in targets.values():
            for s in t.sources:
                self.source_targets.setdefault(s, []).append(t.name)
        self._closure = {}

    # ---- the link graph ----

    def interface_closure(self, name, seen=None):
        seen = set() if seen is None else seen
        if name in seen or name not in self.targets:
            return seen
        seen.add(name)
        for d in self.targets[name].ilinks:
            self.interface_closure(d, seen)
        return seen

    def reachable(self, name):
        """Libraries whose headers the sources of `name` may include."""
        if name not in self._closure:
            seen = {name}
            for d in self.targets[name].links + self.targets[name].ilinks:
                seen |= self.interface_closure(d)
            self._closure[name] = seen
        return self._closure[name]

    def depends_on(self, name, other, seen=None):
        seen = set() if seen is None else seen
        if name in seen or name not in self.targets:
            return False
        seen.add(name)
        for d in self.targets[name].links + self.targets[name].ilinks:
            if d == other or self.depends_on(d, other, seen):
                return True
        return False

    # ---- who owns a file ----

    def lowest(self, names):
        """The one of `names` that the others depend on."""
        for c in names:
            if all(c == o or self.depends_on(o, c) for o in names):
                return c
        return None

    def owner(self, path):
        if path in self.owner_of:
            return self.owner_of[path]
        result = self._find_owner(path)
        self.owner_of[path] = result
        return result

    def _find_owner(self, path):
        if 'tests' in parts(path) or 'testdata' in parts(path):
            return None
        listed = self.source_targets.get(path, [])
        if listed:
            return self._pick(listed, path)
        stem = os.path.splitext(path)[0]
        same = sorted({t for ext in SOURCE_EXT for t in self.source_targets.get(stem + ext, [])})
        if same:
            return self._pick(same, path)
        folder = os.path.dirname(path)
        while True:
            # A library built from sources here before one only defined here (a name that links
            # the library which builds the folder).
            near = {t.name for t in self.targets.values()
                    if any(os.path.dirname(s) == folder for s in t.sources)}
            near = near or {t.name for t in self.targets.values() if t.folder == folder}
            if near:
                return self._pick(sorted(near), path)
            if folder in ('', '.'):
                return '?'
            folder = os.path.dirname(folder)

    def _pick(self, names, path):
        libraries = [n for n in names if self.targets[n].is_library]
        pool = libraries or names
        if len(pool) == 1:
            return pool[0]
        choice = self.lowest(pool)
        if choice is None:
            self.errors.append(f'{path}: belongs to one of {", ".join(pool)}; '
                               'list it among the SOURCES of its library')
            return '?'
        return choice

    # ---- includes ----

    def includes(self, path):
        out = []
        try:
            with open(os.path.join(self.root, path), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    name = m.group(1)
                    for candidate in (name, os.path.join(os.path.dirname(path), name)):
                        candidate = os.path.normpath(candidate)
                        if os.path.isfile(os.path.join(self.root, candidate)):
                            out.append((number, candidate))
                            break
        except OSError:
            pass
        return out

    def folder_row(self, path):
        best = None
        for key in self.folder_rows:
            if in_folder(path, key) and (best is None or len(key) > len(best)):
                best = key
        return best

    def check_edge(self, context, source, number, header):
        where = f'{source}:{number}'
        owner = self.owner(header)
        from_row, to_row = self.folder_row(source), self.folder_row(header)
        if from_row and to_row and from_row != to_row and to_row not in self.folder_rows[from_row]:
            self.errors.append(f'{where}: {from_row} includes {header}, but the row '
                               f'"{from_row}:" does not name {to_row}')
        if owner is None or owner == '?' or owner == context:
            return owner
        target = self.targets[context]
        other = self.targets[owner]
        if not other.is_library:
            self.errors.append(f'{where}: includes {header} of {owner}, which is not a library')
            return owner
        if 'internal' in parts(header) and not in_folder(target.folder, other.folder):
            self.errors.append(f'{where}: includes {header}, internal to {owner}')
        if owner not in self.reachable(context):
            self.errors.append(f'{where}: includes {header} of {owner}, but {context} '
                               f'does not link {owner}')
        elif (target.is_library and source.endswith(HEADER_EXT)
              and self.owner(source) == context
              and owner not in self.interface_closure(context)):
            self.errors.append(f'{where}: a header of {context} includes {header}, but '
                               f'{context} links {owner} only PRIVATE')
        if target.is_library and owner not in self.table.get(context, set()):
            self.errors.append(f'{where}: {context} includes {header} of {owner}; '
                               f'the row "{context}:" does not allow {owner}')
        if other.kind == 'hidden-library':
            self.require_public(header, owner)
        return owner

    def require_public(self, header, owner):
        key = ('public', header)
        if key in self.owner_of:
            return
        self.owner_of[key] = True
        with open(os.path.join(self.root, header), encoding='utf-8', errors='replace') as f:
            text = f.read()
        named = PUBLIC.findall(text)
        if owner not in named and not re.search(r'#\s*define\s+ZEP_PUBLIC_BEGIN', text):
            self.errors.append(f'{header}: included outside {owner}, which hides its symbols, '
                               f'but does not open ZEP_PUBLIC_BEGIN({owner})')

    def walk(self, context, path, seen):
        if (context, path) in seen:
            return
        seen.add((context, path))
        for number, header in self.includes(path):
            if any(in_folder(header, s) for s in self.skipped):
                continue
            owner = self.check_edge(context, path, number, header)
            if owner is None or owner == context:
                self.walk(context, header, seen)
            elif owner != '?':
                self.walk(owner, header, seen)

    def run(self):
        seen = set()
        for t in sorted(self.targets.values(), key=lambda t: t.name):
            if t.is_library and t.name not in self.table:
                self.errors.append(f'library {t.name} has no row in the table')
            for s in t.sources:
                self.walk(t.name, s, seen)
        for path, owner in sorted((p, o) for p, o in self.owner_of.items()
                                  if isinstance(p, str) and o == '?'):
            self.errors.append(f'{path}: belongs to no target')
        return self.errors


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument('--root', required=True)
    p.add_argument('--targets', required=True)
    p.add_argument('--table', required=True)
    p.add_argument('--skip', action='append', default=[],
                   help='a folder this configuration leaves out: includes of its headers are not checked')
    p.add_argument('--whole-tree', action='store_true',
                   help='every row must name a library or folder that exists')
    args = p.parse_args(argv)
    root = os.path.abspath(args.root)
    targets = read_targets(args.targets, root)
    libraries, folders, errors = read_table(args.table)
    checker = Checker(root, targets, libraries, folders, [s.strip('/') for s in args.skip])
    table = os.path.relpath(os.path.abspath(args.table), root)
    table = args.table if table.startswith('..') else table
    errors += cycle_errors(libraries, f'the rows of {table}')
    errors += cycle_errors(folders, f'the folder rows of {table}')
    errors += cycle_errors(link_graph(targets), 'the link lines of the libraries')
    errors += readme_errors(root)
    errors += checker.run()
    if args.whole_tree:
        for name in sorted(libraries):
            if name not in targets:
                errors.append(f'table row {name}: no such library')
        for folder in sorted(folders):
            if not os.path.isdir(os.path.join(root, folder)):
                errors.append(f'table row {folder}: no such folder')
    for e in dict.fromkeys(errors):
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
