#!/usr/bin/env python3
"""Checks the built libraries' symbols against their link lines.

Inputs: the target map of the configure step (zep_targets.txt, see checkdeps.py) and a list of
"library|file" lines naming each built library's file. For every symbol a static library leaves
undefined and another library of the tree defines, the checker wants the first library to link
the second (directly or through the libraries it links). A use that no link line states, or two
libraries that use each other, link only by the order in which a build type happens to list the
archives: the program links in one build type and not in another. Prints one line per missing
link or cycle and exits 1 if there is any.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checkdeps  # noqa: E402

DEFINED = set('TDBRS')


def symbols(path, which):
    args = ['nm', '-g', '--defined-only' if which == 'defined' else '--undefined-only']
    if path.endswith('.so'):
        args.append('-D')
    out = subprocess.run(args + [path], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        f = line.split()
        if which == 'defined' and len(f) >= 3 and f[1] in DEFINED:
            names.add(f[2])
        elif which == 'undefined' and len(f) >= 2 and f[0] == 'U':
            names.add(f[1])
    return names


def demangle(name):
    try:
        return subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip() or name
    except OSError:
        return name


def closure(targets, name):
    """The libraries `name` links, directly or through the libraries it links."""
    seen, stack = set(), [name]
    while stack:
        t = targets.get(stack.pop())
        if not t:
            continue
        for n in t.links + t.ilinks:
            if n in targets and n not in seen:
                seen.add(n)
                stack.append(n)
    seen.discard(name)
    return seen


def check(targets, files):
    definer = {}
    for name in sorted(files):
        for s in symbols(files[name], 'defined'):
            definer.setdefault(s, name)
    uses, errors = {}, []
    for name in sorted(files):
        if not files[name].endswith('.a'):
            continue
        linked = closure(targets, name)
        used = {}
        for s in sorted(symbols(files[name], 'undefined')):
            other = definer.get(s)
            if other and other != name:
                used.setdefault(other, s)
        uses[name] = set(used)
        for other, s in sorted(used.items()):
            if other not in linked:
                errors.append(f'{name} uses {demangle(s)} of {other}, but does not link {other}')
    errors += checkdeps.cycle_errors(uses, 'the symbols the libraries use')
    return errors


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument('--root', required=True)
    p.add_argument('--targets', required=True)
    p.add_argument('--files', required=True, help='lines "library|built file"')
    args = p.parse_args(argv)
    targets = checkdeps.read_targets(args.targets, os.path.abspath(args.root))
    files = {}
    with open(args.files, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if line:
                name, path = line.split('|', 1)
                if os.path.exists(path):
                    files[name] = path
    errors = check(targets, files)
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
