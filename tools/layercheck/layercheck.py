#!/usr/bin/env python3
"""Checks that every folder of src/ includes only its own folder and the
folders below it, in the order of layers.txt, and names each include that
breaks it:  layercheck.py [ROOT]  (ROOT holds src/; the project by default).
Exits 1 when an include breaks the order or a folder is not in the list."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*"(([^"/]+)/[^"]+)"')


def read_layers():
    with open(os.path.join(HERE, "layers.txt")) as f:
        names = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    return {name: rank for rank, name in enumerate(names)}


def faults_in(root, layers):
    src = os.path.join(root, "src")
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in layers:
            yield "src/%s: folder not in tools/layercheck/layers.txt" % folder
            continue
        for dirpath, _, files in sorted(os.walk(path)):
            for name in sorted(files):
                file = os.path.join(dirpath, name)
                with open(file, errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(2) not in layers:
                            continue
                        if layers[m.group(2)] > layers[folder]:
                            yield "%s:%d: includes %s, a layer above %s" % (
                                os.path.relpath(file, root), number, m.group(1), folder)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(HERE))
    faults = list(faults_in(root, read_layers()))
    for fault in faults:
        print(fault)
    print("layer check: %d fault%s" % (len(faults), "" if len(faults) == 1 else "s"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
