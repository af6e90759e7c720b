#!/usr/bin/env python3
"""Lists every file-local name that two sources of one batched target both define, or
that one source defines and a header another source of the target includes declares.

A batch compiles several sources as one, so two such names become a redefinition (or,
for functions, overloads of each other) as soon as a new file puts the two sources in one
batch; a header's name met after it does the same, or changes which function a call finds.
Reads lines "target<TAB>source" (sources relative to ROOT); reports each clash as
"target: name: first.cpp, second.cpp" or "target: namespace::name: source.cpp, header.h
included by other.cpp", and exits 1 when there is one. A header counts in the namespace
it declares the name in (any, for a macro); one the source includes itself does not.

File-local here means declared at namespace scope inside an unnamed namespace, static, a
const or constexpr variable, an enumerator of an unnamed enum, or a macro; names of local
.inc and .def files a source includes count as the source's own.
Usage: filelocalnames.py ROOT LISTFILE
"""
import os
import re
import sys
from collections import defaultdict
from pathlib import Path

IDENT = re.compile(r"[A-Za-z_]\w*")
# TEST(...), QEL_DEFINE_CLASS(...): a macro's expansion is the macro's business.
MACRO_CALL = re.compile(r"\s*[A-Z][A-Z0-9_]*\s*\(")
# Overloaded on purpose: the test library finds each by its argument's type.
ADL_HOOKS = {"PrintTo"}
END_OF_INITIALISER = re.compile(r"\s*[;,]")
ATTRIBUTE = re.compile(r"\[\[.*?\]\]", re.S)
UNSCOPED_ENUM = re.compile(r"\benum\b(?!\s+(?:class|struct)\b)\s*(\w*)\s*(?::[\w\s:]*)?$")
KEYWORDS = {
    "const", "constexpr", "static", "inline", "volatile", "unsigned", "signed", "long",
    "short", "int", "char", "bool", "float", "double", "void", "auto", "struct", "class",
    "enum", "union", "typename", "template", "noexcept", "override", "final", "mutable",
    "thread_local", "extern", "operator", "decltype", "consteval", "constinit", "std",
}


LITERAL = re.compile(r"""//[^\n]*|/\*.*?\*/|\bR"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|(?<!\w)'(?:\\.|[^'\\\n])*'""",
                     re.S)


def strip(text):
    """Blanks comments, string and character literals, keeping line breaks."""
    def blank(m):
        kept = "\n" * m.group(0).count("\n")
        return kept if m.group(0)[0] == "/" else '""' + kept
    return LITERAL.sub(blank, text)


def drop_templates(head):
    """Removes template<...> parameter lists and every <...> argument list."""
    out, depth = [], 0
    for c in head:
        if c == "<":
            depth += 1
        elif c == ">" and depth:
            depth -= 1
        elif not depth:
            out.append(c)
    return "".join(out)


def declared_name(head):
    """The name a namespace-scope declaration HEAD (text before its ';' or '{') declares."""
    # An attribute before the declaration would hide the name behind its brackets.
    head = " ".join(ATTRIBUTE.sub(" ", head).split())
    if head.startswith("template"):
        head = head[len("template"):]
    flat = drop_templates(head)
    m = re.match(r"(?:\w+\s+)*?(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+)", flat)
    if m and "(" not in flat.split(m.group(1))[0]:
        return m.group(1)
    m = re.match(r"using\s+(\w+)\s*=", flat)
    if m:
        return m.group(1)
    if flat.startswith(("using ", "static_assert", "friend ", "namespace ")):
        return None
    if re.search(r"\boperator\b", flat):
        return None
    # A pointer to a function: the name stands in the first parentheses.
    m = re.match(r"[^(=]*\(\s*[*&]\s*(\w+)\s*\)\s*\(", flat)
    if m:
        return m.group(1)
    cut = len(flat)
    depth = 0
    for k, c in enumerate(flat):
        if c in "([" and depth == 0 and c == "(":
            cut = k
            break
        if c == "=" and depth == 0:
            cut = k
            break
        if c == "[":
            depth += 1
        elif c == "]":
            depth -= 1
    before = flat[:cut].split("[")[0]
    if re.search(r"::\s*~?\w+\s*$", before):
        return None  # a member defined out of its class: the class is the name
    names = [w for w in IDENT.findall(before) if w not in KEYWORDS]
    return names[-1] if names else None


def is_local_variable(head):
    """Whether a namespace-scope declaration outside an unnamed namespace is file-local."""
    flat = drop_templates(" ".join(head.split()))
    words = set(IDENT.findall(flat.split("=")[0].split("(")[0]))
    if "static" in words:
        return True
    if words & {"extern", "inline", "using", "typedef"}:
        return False
    before = flat.split("=")[0]
    if "(" in before and "constexpr" not in words:
        return False  # a function
    if "constexpr" in words:
        return "(" not in before
    return re.match(r"(?:static\s+)?const\b[^*&(]*$", before) is not None


def declarations(text):
    """Names declared at namespace scope in TEXT (comments already stripped): a map of
    (namespace, name) to (alias, whether file-local); a macro's namespace is "#"."""
    names = {}
    for m in re.finditer(r"^\s*#\s*define\s+(\w+)", text, re.M):
        names[("#", m.group(1))] = (None, True)
    text = re.sub(r"^\s*#.*?(?<!\\)$", "", text, flags=re.M | re.S)
    # Each open brace: None when it opens a body, else the namespace it opens ("" when
    # unnamed, "extern" for a linkage block).
    stack = []
    head_start = 0
    for m in re.finditer(r"[{};]", text):
        c, i = m.group(0), m.start()
        in_namespaces = all(s is not None for s in stack)
        if c == "{":
            head = text[head_start:i]
            named = re.search(r"\bnamespace\s*([\w:]*)\s*$", head)
            if in_namespaces and named:
                stack.append(named.group(1))
            elif in_namespaces and re.search(r'extern\s*""\s*$', head):
                stack.append("extern")
            else:
                if in_namespaces:
                    note(names, head, stack)
                    # An unscoped enum's enumerators join the enclosing namespace; an
                    # unnamed enum's are the source's own wherever it is declared.
                    enum = UNSCOPED_ENUM.search(head)
                    if enum:
                        local = not enum.group(1) or "" in stack
                        for name in enumerators(text, i):
                            names[(namespace(stack), name)] = (None, local)
                stack.append(None)
            head_start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            if all(s is not None for s in stack):
                head_start = i + 1
                # A brace initialiser ends at its ';', not at its '}'.
                end = END_OF_INITIALISER.match(text, i + 1)
                if end and stack:
                    head_start = end.end()
        elif in_namespaces:
            note(names, text[head_start:i], stack)
            head_start = i + 1
    return names


def namespace(stack):
    """The qualified name of the namespace STACK is in, unnamed and linkage blocks left out."""
    return "::".join(s for s in stack if s and s != "extern")


def enumerators(text, brace):
    """The names an enumerator list opened at BRACE declares."""
    items, depth, start = [], 0, brace + 1
    for k in range(brace + 1, len(text)):
        c = text[k]
        if c in "([{":
            depth += 1
        elif c in ")]" or (c == "}" and depth):
            depth -= 1
        elif (c == "," and not depth) or c == "}":
            items.append(text[start:k])
            start = k + 1
            if c == "}":
                break
    return [m.group(0) for m in (IDENT.match(item.strip()) for item in items) if m]


def note(names, head, stack):
    if not head.strip() or MACRO_CALL.match(head):
        return
    name = declared_name(head)
    if name and name not in ADL_HOOKS:
        alias = re.match(r"\s*using\s+\w+\s*=(.*)$", head, re.S)
        local = "" in stack or is_local_variable(head)
        names[(namespace(stack), name)] = (" ".join(alias.group(1).split()) if alias else None, local)


class Tree:
    """The sources and headers under ROOT, each read and scanned once."""

    def __init__(self, root):
        self.root = root
        self.texts = {}
        self.scanned = {}
        self.closures = {}

    def text(self, path):
        """PATH's text, comments and literals blanked, and its quoted includes found under ROOT."""
        if path not in self.texts:
            raw = (self.root / path).read_text(errors="replace")
            found = []
            for inc in re.findall(r'^\s*#\s*include\s*"([^"]+)"', raw, re.M):
                for candidate in (inc, os.path.normpath(os.path.join(os.path.dirname(path), inc))):
                    if (self.root / candidate).is_file():
                        found.append(candidate)
                        break
            self.texts[path] = (strip(raw), found)
        return self.texts[path]

    def declarations(self, path):
        if path not in self.scanned:
            self.scanned[path] = declarations(self.text(path)[0])
        return self.scanned[path]

    def closure(self, source):
        """Every file SOURCE includes, directly or through another."""
        if source not in self.closures:
            seen, pending = set(), [source]
            while pending:
                for inc in self.text(pending.pop())[1]:
                    if inc not in seen:
                        seen.add(inc)
                        pending.append(inc)
            self.closures[source] = seen
        return self.closures[source]

    def source_names(self, source):
        """The file-local names of SOURCE and of the local .inc and .def files it includes: a
        map of (namespace, name) to alias."""
        names, undefined = {}, set()
        pending, seen = [source], {source}
        while pending:
            path = pending.pop()
            text, found = self.text(path)
            for key, (alias, local) in self.declarations(path).items():
                if local:
                    names[key] = alias
            undefined |= set(re.findall(r"^\s*#\s*undef\s+(\w+)", text, re.M))
            for inc in found:
                if inc.endswith((".inc", ".def")) and inc not in seen:
                    seen.add(inc)
                    pending.append(inc)
        # A macro undefined again ends with the source.
        return {key: alias for key, alias in names.items() if key[1] not in undefined}


def shared_names(target, sources, tree):
    """Clashes of file-local names two sources of TARGET both define."""
    where = defaultdict(list)
    aliases = defaultdict(set)
    for source in sources:
        for (_, name), alias in tree.source_names(source).items():
            if source not in where[name]:
                where[name].append(source)
            aliases[name].add(alias)
    clashes = []
    for name, files in sorted(where.items()):
        # One alias declared again for the same type is no clash.
        if len(files) > 1 and (None in aliases[name] or len(aliases[name]) > 1):
            clashes.append(f"{target}: {name}: {', '.join(files)}")
    return clashes


def hidden_names(target, sources, tree):
    """File-local names of a source of TARGET that a header another source includes declares
    in the same namespace (or as a macro): batched after that source, the file-local name
    would clash with the header's or change which one a call finds."""
    declared = defaultdict(set)
    for source in sources:
        for header in tree.closure(source):
            for space, name in tree.declarations(header):
                declared[(space, name)].add(header)
                declared[(None, name)].add(header)
    clashes = []
    for source in sources:
        own = tree.closure(source)
        for space, name in sorted(tree.source_names(source)):
            # A macro meets a name in any namespace.
            headers = declared[(None, name) if space == "#" else (space, name)] | declared[("#", name)]
            for header in sorted(headers - own):
                other = next(s for s in sources if header in tree.closure(s))
                qualified = f"{space}::{name}" if space and space != "#" else name
                clashes.append(f"{target}: {qualified}: {source}, {header} included by {other}")
                break
    return clashes


def main():
    root, listing = Path(sys.argv[1]), Path(sys.argv[2])
    targets = defaultdict(set)
    for line in listing.read_text().splitlines():
        if "\t" in line:
            target, source = line.split("\t", 1)
            targets[target].add(source)
    tree = Tree(root)
    clashes = []
    for target, sources in sorted(targets.items()):
        sources = sorted(sources)
        clashes += shared_names(target, sources, tree)
        clashes += hidden_names(target, sources, tree)
    for clash in clashes:
        print(clash)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
