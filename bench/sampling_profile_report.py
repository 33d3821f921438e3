#!/usr/bin/env python3
"""Reads what a Windows benchmark printed with --profile (see
sampling_profile_win.h) and shows, for each profiled step, the functions
that took its time: by self time (where the thread stood) and by time
inside (a function counted once a sample wherever it stands in the walk).
Addresses in the program are named with addr2line from its image; those in
Wine's own modules by the module's name.

    bench/sampling_profile_report.py PROGRAM.exe OUTPUT.txt [TOP] [--callers TEXT]

--callers shows instead, for each step, the chains of callers
of the functions whose name holds TEXT (four deep), by their share of the samples.
"""
import collections
import os
import subprocess
import sys

# Where Wine keeps the files of its own Windows modules (32-bit, 64-bit).
WINE_MODULE_FOLDERS = ("/usr/lib/i386-linux-gnu/wine/i386-windows",
                       "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows")


def read_steps(lines):
    """The steps in order: (heading, walks, modules)."""
    steps = []
    for line in lines:
        line = line.rstrip("\r\n")
        if line.startswith("profile of "):
            steps.append([line[len("profile of "):], [], []])
        elif line.startswith("walk") and steps:
            steps[-1][1].append([int(a, 16) for a in line.split()[1:]])
        elif line.startswith("module ") and steps:
            _, base, size, name = line.split(" ", 3)
            steps[-1][2].append((int(base, 16), int(size, 16), name))
    return steps


def inlined_functions(program, addresses):
    """For each address, its functions from the innermost inlined one out."""
    out = subprocess.run(
        ["i686-w64-mingw32-addr2line", "-a", "-f", "-i", "-C", "-e", program] +
        ["%x" % a for a in addresses],
        capture_output=True, text=True, check=False).stdout.splitlines()
    functions = {}
    current = None
    for i, line in enumerate(out):
        if line.startswith("0x"):
            current = int(line, 16)
            functions[current] = []
        elif current is not None and (i == 0 or not out[i - 1].startswith("0x")) and \
                ":" in line:
            continue
        elif current is not None and ":" not in line[:2]:
            functions[current].append(line)
    return functions


def name_addresses(program, addresses, modules, base, outermost):
    """A name for each address: the program's function (the innermost
    inlined one, or the outermost where asked: the function that called),
    else its module."""
    names = {}
    own = sorted(a for a in addresses if base <= a < base + 0x10000000)
    if own:
        functions = inlined_functions(program, own)
        for address in own:
            found = [f for f in functions.get(address, []) if f != "??"]
            if not found:
                names[address] = "?? %x" % address
            else:
                names[address] = found[-1] if address in outermost else found[0]
    by_module = collections.defaultdict(list)
    for address in addresses:
        if address in names:
            continue
        names[address] = "?? %x" % address
        for start, size, module in modules:
            if start <= address < start + size:
                dll = module.replace("\\", "/").split("/")[-1]
                names[address] = "[%s]" % dll
                by_module[(dll, start)].append(address)
    # Wine's own modules name their functions where their files carry the
    # symbols (they load at their own base).
    for (dll, start), found in by_module.items():
        for folder in WINE_MODULE_FOLDERS:
            path = os.path.join(folder, dll.lower())
            if not os.path.exists(path):
                continue
            out = subprocess.run(
                ["i686-w64-mingw32-addr2line", "-f", "-e", path] + ["%x" % a for a in found],
                capture_output=True, text=True, check=False).stdout.splitlines()
            for i, address in enumerate(found):
                function = out[2 * i] if 2 * i < len(out) else "??"
                if function != "??":
                    names[address] = "[%s] %s" % (dll, function)
            break
    return names


def walk_names(program, walks, modules):
    """Each walk as names: where it stood, then the functions that called."""
    base = min((m[0] for m in modules if m[2].lower().endswith(".exe")), default=0x400000)
    addresses = {a for walk in walks for a in walk}
    callers = {a for walk in walks for a in walk[1:]}
    names = name_addresses(program, addresses, modules, base, callers)
    return [[names[a] for a in walk] for walk in walks]


def report_callers(program, heading, walks, modules, top, text):
    chains = collections.Counter()
    for walk in walk_names(program, walks, modules):
        for i, name in enumerate(walk):
            if text in name:
                chains[" <- ".join(n[:70] for n in walk[i:i + 5])] += 1
                break
    n = max(len(walks), 1)
    print("== %s: %d samples, callers of %s" % (heading, len(walks), text))
    for chain, count in chains.most_common(top):
        print("  %5.1f%%  %s" % (100.0 * count / n, chain))


def report(program, heading, walks, modules, top):
    named = walk_names(program, walks, modules)
    self_time = collections.Counter()
    inside = collections.Counter()
    for walk in named:
        if not walk:
            continue
        self_time[walk[0]] += 1
        for function in set(walk):
            inside[function] += 1
    n = max(len(walks), 1)
    print("== %s: %d samples" % (heading, len(walks)))
    for title, counts in (("self", self_time), ("inside", inside)):
        for function, count in counts.most_common(top):
            print("  %-6s %5.1f%%  %s" % (title, 100.0 * count / n, function[:150]))


def main():
    args = sys.argv[1:]
    text = None
    if "--callers" in args:
        at = args.index("--callers")
        text = args[at + 1]
        del args[at:at + 2]
    program, output = args[0], args[1]
    top = int(args[2]) if len(args) > 2 else 30
    with open(output, errors="replace") as f:
        steps = read_steps(f)
    for heading, walks, modules in steps:
        if text:
            report_callers(program, heading, walks, modules, top, text)
        else:
            report(program, heading, walks, modules, top)


if __name__ == "__main__":
    main()
