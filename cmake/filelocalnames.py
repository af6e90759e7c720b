#!/usr/bin/env python3
"""Lists every file-local name that two sources of one batched target both define.

A batch compiles several sources as one, so two such names become a redefinition (or,
for functions, overloads of each other) as soon as a new file puts the two sources in one
batch. Reads lines "target<TAB>source" (sources relative to ROOT); reports each clash as
"target: name: first.cpp, second.cpp" and exits 1 when there is one.

File-local here means declared at namespace scope inside an unnamed namespace, static, a
const or constexpr variable, an enumerator of an unnamed enum, or a macro; names of local
.inc and .def files a source includes count as the source's own.
Usage: filelocalnames.py ROOT LISTFILE
"""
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


def local_names(text):
    """File-local names declared at namespace scope in TEXT (comments already stripped)."""
    names = {}
    for m in re.finditer(r"^\s*#\s*define\s+(\w+)", text, re.M):
        names[m.group(1)] = None
    text = re.sub(r"^\s*#.*?(?<!\\)$", "", text, flags=re.M | re.S)
    # Each open brace: None when it opens a body, else whether the namespace is unnamed.
    stack = []
    head_start = 0
    for m in re.finditer(r"[{};]", text):
        c, i = m.group(0), m.start()
        in_namespaces = all(s is not None for s in stack)
        if c == "{":
            head = text[head_start:i]
            named = re.search(r"\bnamespace\s*([\w:]*)\s*$", head)
            if in_namespaces and named:
                stack.append(named.group(1) == "")
            elif in_namespaces and re.search(r'extern\s*""\s*$', head):
                stack.append(False)
            else:
                if in_namespaces:
                    note(names, head, stack)
                    # An unscoped enum's enumerators join the enclosing namespace; an
                    # unnamed enum's are the source's own wherever it is declared.
                    enum = UNSCOPED_ENUM.search(head)
                    if enum and (not enum.group(1) or any(stack)):
                        names.update(dict.fromkeys(enumerators(text, i), None))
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
    if not any(stack) and not is_local_variable(head):
        return
    name = declared_name(head)
    if name and name not in ADL_HOOKS:
        alias = re.match(r"\s*using\s+\w+\s*=(.*)$", head, re.S)
        names[name] = " ".join(alias.group(1).split()) if alias else None


def source_names(root, source):
    """The file-local names of SOURCE and of the local .inc and .def files it includes."""
    names, undefined = {}, set()
    pending, seen = [source], {source}
    while pending:
        raw = (root / pending.pop()).read_text(errors="replace")
        text = strip(raw)
        names.update(local_names(text))
        undefined |= set(re.findall(r"^\s*#\s*undef\s+(\w+)", text, re.M))
        for inc in re.findall(r'^\s*#\s*include\s*"([^"]+\.(?:inc|def))"', raw, re.M):
            if inc not in seen and (root / inc).is_file():
                seen.add(inc)
                pending.append(inc)
    # A macro undefined again ends with the source.
    return {name: alias for name, alias in names.items() if name not in undefined}


def main():
    root, listing = Path(sys.argv[1]), Path(sys.argv[2])
    targets = defaultdict(list)
    for line in listing.read_text().splitlines():
        if "\t" in line:
            target, source = line.split("\t", 1)
            targets[target].append(source)
    clashes = []
    for target, sources in sorted(targets.items()):
        where = defaultdict(list)
        aliases = defaultdict(set)
        for source in sorted(set(sources)):
            for name, alias in source_names(root, source).items():
                where[name].append(source)
                aliases[name].add(alias)
        for name, files in sorted(where.items()):
            # One alias declared again for the same type is no clash.
            if len(files) > 1 and (None in aliases[name] or len(aliases[name]) > 1):
                clashes.append(f"{target}: {name}: {', '.join(files)}")
    for clash in clashes:
        print(clash)
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main())
