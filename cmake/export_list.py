#!/usr/bin/env python3
"""Writes the program's export list (a linker .def file) at build time.

The program file exports its framework under the compiler's own decorated
names: every create... and get... factory declared at namespace scope in a
framework header (every folder of src/ but the program shell, app/), the
descriptor builder API of src/gen and the five device globals. The list is
made from the library's own symbols and the headers' declarations, so a new
factory or builder is exported without anyone listing it:

- factories: free functions named create... or get... declared in a
  framework header;
- builders of src/gen: public members that return their own class by
  reference (the chained builder calls and binders), the public constructors
  of the builder classes, and the free functions that make a builder object
  and are named for its kind (cmap, sstring, cenum, scond, pslot, ...), plus
  the device-path builders path(...). Descriptor readers (anything that takes
  a JSNode) are not part of it;
- the debug switch, enableDebug and isDebugging;
- the device globals, which must exist.

Usage: export_list.py --nm NM --filt CXXFILT --library LIB --src SRC
                      [--strip-underscore] --out FILE.def
"""
import argparse
import os
import re
import subprocess
import sys

DEVICE_GLOBALS = ["boardName", "boardArch", "boardFamily", "daughter", "blCaps"]
# Folders of src/ that are not the framework: the program shell.
SHELL_FOLDERS = {"app"}
BUILDER_FOLDER = "gen"
# The roots of the builder classes: slots, containers, conditions and slot
# lists, enum holders, predicates and services, with everything derived.
BUILDER_ROOTS = {"Slot", "CType", "SlotCondition", "SlotList", "CEnum", "Predicate", "CService"}
# A free builder is named by a kind letter (c container or holder, s slot or
# condition, p predicate) and the kind.
FREE_BUILDER_NAME = re.compile(r"^[csp][a-z]")
DEVICE_PATH_BUILDERS = {"path"}
# The debug switch the launcher toggles, exported by name: (name, parameters).
NAMED_EXPORTS = {("enableDebug", 1), ("isDebugging", 0)}
FACTORY_NAME = re.compile(r"^(create|get)([A-Z0-9_]|$)")
SPECIFIERS = {"virtual", "static", "inline", "explicit", "constexpr", "friend", "extern"}


# --- headers --------------------------------------------------------------


def strip_source(text):
    """Comments, literals and preprocessor lines removed, newlines kept."""

    def blank(match):
        token = match.group(0)
        if token.startswith("/"):
            return "\n" * token.count("\n")
        return token[0] * 2

    text = re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)
    return re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)


def strip_template_arguments(text):
    """The text without its <...> parts (nested ones too)."""
    while True:
        shorter = re.sub(r"<[^<>]*>", "", text)
        if shorter == text:
            return text
        text = shorter


def split_call(statement):
    """(before, name, params, after) of a function declaration, or None."""
    depth = 0
    open_at = -1
    for i, ch in enumerate(statement):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0:
            open_at = i
            break
    if open_at < 0:
        return None
    head = statement[:open_at].rstrip()
    match = re.search(r"(~?\w+)$", head)
    if not match or "operator" in head:
        return None
    depth = 0
    for i in range(open_at, len(statement)):
        if statement[i] == "(":
            depth += 1
        elif statement[i] == ")":
            depth -= 1
            if depth == 0:
                return head[: match.start()], match.group(1), statement[open_at + 1 : i], statement[i + 1 :]
    return None


def param_count(params):
    params = params.strip()
    if params in ("", "void"):
        return 0
    depth = 0
    count = 1
    for ch in params:
        if ch in "(<":
            depth += 1
        elif ch in ")>":
            depth -= 1
        elif ch == "," and depth == 0:
            count += 1
    return count


class Declaration:
    def __init__(self, scope, name, returns, params, public, header):
        self.scope = scope  # qualified name of the enclosing class or namespace
        self.name = name
        self.returns = returns
        self.params = params
        self.count = param_count(params)
        self.public = public
        self.header = header


class HeaderScan:
    """Namespaces, classes with their bases and the function declarations."""

    def __init__(self):
        self.namespaces = set()
        self.bases = {}  # class name -> base class names
        self.free = []  # Declarations at namespace scope
        self.members = []  # Declarations in classes

    def scan(self, path):
        text = strip_source(open(path, encoding="utf-8", errors="replace").read())
        # Each scope: (kind, name, public by default for members)
        stack = [("ns", "", True)]
        statement = ""
        skip_depth = 0
        for ch in text:
            if skip_depth:
                if ch == "{":
                    skip_depth += 1
                elif ch == "}":
                    skip_depth -= 1
                continue
            if ch == "{":
                self.open_scope(stack, statement.strip(), path)
                if stack[-1][0] == "body":
                    stack.pop()
                    skip_depth = 1
                statement = ""
            elif ch == "}":
                if len(stack) > 1:
                    stack.pop()
                statement = ""
            elif ch == ";":
                self.declare(stack, statement.strip(), path)
                statement = ""
            elif ch == ":" and stack[-1][0] == "class" and re.fullmatch(r"\s*(public|private|protected)\s*", statement):
                kind, name, _ = stack[-1]
                stack[-1] = (kind, name, statement.strip() == "public")
                statement = ""
            else:
                statement += ch

    def open_scope(self, stack, statement, path):
        statement = re.sub(r"^\s*(public|private|protected)\s*:", "", statement).strip()
        ns = re.fullmatch(r"(?:inline\s+)?namespace\s*(\w*)", statement)
        if ns:
            self.namespaces.add(ns.group(1))
            stack.append(("ns", ns.group(1), True))
            return
        # A class template counts by its name: its instances' bases are its own.
        plain = re.sub(r"^template\s*<.*?>\s*(?=(class|struct)\b)", "", statement, flags=re.S)
        cls = re.fullmatch(r"(class|struct)\s+(\w+)(?:\s+final)?\s*(?::\s*(.*))?", plain, flags=re.S)
        if cls and stack[-1][0] in ("ns", "class"):
            name = cls.group(2)
            bases = re.findall(r"(\w+)\s*(?:,|$)", strip_template_arguments(cls.group(3) or ""))
            self.bases.setdefault(name, set()).update(bases)
            stack.append(("class", name, cls.group(1) == "struct"))
            return
        if statement.startswith("enum") or statement.startswith("union") or "=" in statement.split("(")[0]:
            stack.append(("other", "", False))
            return
        if stack[-1][0] == "other":
            stack.append(("other", "", False))
            return
        # An inline function body: the declaration counts, its body is skipped.
        self.declare(stack, statement, path)
        stack.append(("body", "", False))

    def declare(self, stack, statement, path):
        kind, scope_name, public = stack[-1]
        if kind not in ("ns", "class") or statement.startswith("template") or statement.startswith("typedef"):
            return
        if "(" not in statement:
            return
        parts = split_call(statement)
        if not parts:
            return
        before, name, params, _ = parts
        words = [w for w in before.split() if w not in SPECIFIERS]
        returns = re.sub(r"\s+", " ", " ".join(words)).strip()
        scope = "::".join(s[1] for s in stack[1:] if s[1])
        decl = Declaration(scope, name, returns, params, public, path)
        (self.members if kind == "class" else self.free).append(decl)

    def derived_from(self, roots):
        found = set(roots)
        grown = True
        while grown:
            grown = False
            for name, bases in self.bases.items():
                if name not in found and bases & found:
                    found.add(name)
                    grown = True
        return found


def scan_headers(src):
    scan = HeaderScan()
    for folder in sorted(os.listdir(src)):
        base = os.path.join(src, folder)
        if not os.path.isdir(base):
            continue
        for root, _, files in os.walk(base):
            for name in sorted(files):
                if name.endswith(".h"):
                    scan.scan(os.path.join(root, name))
    return scan


def header_folder(decl, src):
    return os.path.relpath(decl.header, src).split(os.sep)[0]


# --- what is exported -------------------------------------------------------


def exported_keys(scan, src):
    """(qualified name, parameter count) of every function to export."""
    keys = set()
    for decl in scan.free:
        folder = header_folder(decl, src)
        if folder in SHELL_FOLDERS:
            continue
        qualified = decl.scope + "::" + decl.name if decl.scope else decl.name
        if FACTORY_NAME.match(decl.name):
            keys.add((qualified, decl.count))
        if folder == BUILDER_FOLDER and is_free_builder(decl, scan):
            keys.add((qualified, decl.count))
    builders = scan.derived_from(BUILDER_ROOTS)
    for decl in scan.members:
        if header_folder(decl, src) != BUILDER_FOLDER or not decl.public or "JSNode" in decl.params:
            continue
        owner = decl.scope.split("::")[-1]
        chained = re.fullmatch(re.escape(owner) + r"\s*&", decl.returns)
        constructor = decl.name == owner and not decl.returns and owner in builders
        if chained or constructor:
            keys.add((decl.scope + "::" + decl.name, decl.count))
    return keys


def is_free_builder(decl, scan):
    if "JSNode" in decl.params:
        return False
    if decl.name in DEVICE_PATH_BUILDERS:
        return True
    made = re.fullmatch(r"(\w+)\s*\*", decl.returns)
    builders = scan.derived_from(BUILDER_ROOTS)
    return bool(made and made.group(1) in builders and FREE_BUILDER_NAME.match(decl.name))


# --- the library's symbols ----------------------------------------------------


def defined_symbols(nm, library, strip_underscore):
    """Mangled names of the library's external definitions, by kind."""
    out = subprocess.run([nm, "-g", "--defined-only", library], check=True, capture_output=True, text=True)
    symbols = {}
    for line in out.stdout.splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        _, kind, name = parts
        if strip_underscore and name.startswith("_"):
            name = name[1:]
        symbols[name] = kind
    return symbols


def demangle(filt, names):
    # The names come without their target prefix: nothing more is stripped.
    out = subprocess.run([filt, "--no-strip-underscore"], input="\n".join(names) + "\n", check=True, capture_output=True, text=True)
    return out.stdout.splitlines()


def function_key(demangled):
    """(qualified name, parameter count) of a demangled function, or None."""
    parts = split_call(demangled)
    if not parts:
        return None
    head = demangled[: demangled.index("(")]
    if "<" in head or " " in head.strip():
        return None
    return head.strip(), param_count(parts[2])


def main():
    args = argparse.ArgumentParser()
    args.add_argument("--nm", required=True)
    args.add_argument("--filt", required=True)
    args.add_argument("--library", required=True)
    args.add_argument("--src", required=True)
    args.add_argument("--strip-underscore", action="store_true")
    args.add_argument("--out", required=True)
    opts = args.parse_args()

    keys = exported_keys(scan_headers(opts.src), opts.src) | NAMED_EXPORTS
    symbols = defined_symbols(opts.nm, opts.library, opts.strip_underscore)
    functions = sorted(name for name, kind in symbols.items() if kind in "TW" and name.startswith("_Z"))
    exports = set()
    # A 32-bit stdcall name ends in @ and its argument bytes, which the
    # demangler does not take.
    plain = [re.sub(r"@\d+$", "", name) for name in functions]
    for mangled, demangled in zip(functions, demangle(opts.filt, plain)):
        if function_key(demangled) in keys:
            exports.add(mangled)
    missing = [name for name in DEVICE_GLOBALS if name not in symbols]
    if missing:
        sys.exit("export_list: device globals not defined: " + " ".join(missing))

    lines = ["EXPORTS"]
    lines += ["    %s DATA" % name for name in DEVICE_GLOBALS]
    lines += ["    %s" % name for name in sorted(exports)]
    text = "\n".join(lines) + "\n"
    with open(opts.out, "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
