#!/usr/bin/env python3
"""Lists the state that outlives a call: variables at namespace scope (named or anonymous,
`static` or not) that are not constant, static data members, and function-local statics that
are not constant or whose initializer is computed when the function first runs (a call, a
lambda run there: a value the first caller's moment fixed for every later one). Fails when one stands anywhere but in the allow-list given, one
`file:name` a line (a `#` starts a comment; each entry says why it must be a variable).

usage: mutable_state.py ALLOW_LIST ROOT DIRECTORY...   (DIRECTORY and the list's files are
under ROOT; prints each one found, exits 1 if any is not allowed)"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from source_scan import CLASS, FUNCTION, NAMESPACE, scan  # noqa: E402

NOT_A_VARIABLE = re.compile(
    r"^(using|typedef|template|friend|static_assert|namespace|class|struct|union|enum|"
    r"return|concept|extern\s+template)\b")


def is_constant(head):
    """Whether the declared thing cannot change: constexpr, or const all the way (a pointer to
    const is itself a variable unless it is `* const`)."""
    words = re.findall(r"[\w]+|\*|&", head)
    if "constexpr" in words or "constinit" in words and "const" in words:
        return True
    if "const" not in words:
        return False
    if "*" in words:
        last_star = len(words) - 1 - words[::-1].index("*")
        return "const" in words[last_star:]
    return True


# Words followed by a parenthesis that are no call: what the compiler works out by itself.
NOT_A_CALL = {"sizeof", "alignof", "decltype", "noexcept", "static_cast", "reinterpret_cast",
              "const_cast", "bit_cast"}


def computed(initializer):
    """Whether an initializer runs code when the variable is first reached: a lambda, or a call
    of a function (a constructor with arguments in parentheses is one too)."""
    if initializer.lstrip().startswith("["):
        return True
    for match in re.finditer(r"([A-Za-z_][\w:]*)\s*(<[^<>]*>)?\s*\(", initializer):
        if match.group(1).split("::")[-1] not in NOT_A_CALL:
            return True
    return False


def declared_name(head):
    names = re.findall(r"[A-Za-z_]\w*", re.sub(r"<[^<>]*>", "", re.sub(r"<[^<>]*>", "", head)))
    return names[-1] if names else "?"


def mutable_variable(declaration):
    """The name of the mutable variable a declaration makes, or None."""
    text = re.sub(r"\s+", " ", declaration.text)
    text = re.sub(r"\[\[[^\]]*\]\]\s*", "", text).strip()
    # An alignment is no parameter list: `alignas(64) char stack[N];` is a variable.
    text = re.sub(r"\balignas\s*\((?:[^()]|\([^()]*\))*\)\s*", "", text).strip()
    scope = declaration.scopes[-1] if declaration.scopes else NAMESPACE
    if FUNCTION in declaration.scopes:
        if not re.match(r"^(static|thread_local)\b", text):
            return None
    elif scope == CLASS:
        if not re.match(r"^(inline\s+)?static\b", text):
            return None
    elif scope != NAMESPACE:
        return None
    text = re.sub(r"^extern\s+\"C\"\s*", "", text)
    if NOT_A_VARIABLE.match(text) or text.startswith("extern"):
        return None
    head = re.split(r"=|\{", text, maxsplit=1)[0]
    # A declaration with parameters is a function (a variable initialised with parentheses,
    # `T name(args)`, is not written in this code).
    # What an array's bound holds (`sizeof(long)`) is no parameter list either.
    before_bound = head.split("[")[0]
    if "(" in before_bound and not re.search(r"\(\s*\*", before_bound):
        return None
    if "operator" in head:
        return None
    if is_constant(head):
        # A constant worked out at the first call is still a remembered value, unless the
        # compiler had to work it out.
        words = re.findall(r"\w+", head)
        initializer = text[len(head) + 1:] if text[len(head):].startswith("=") else ""
        if FUNCTION not in declaration.scopes or "constexpr" in words or "constinit" in words \
                or not computed(initializer):
            return None
    return declared_name(head.split("[")[0])


def sources(directories):
    for directory in directories:
        for root, _, files in os.walk(directory):
            for name in sorted(files):
                if name.endswith((".cpp", ".hpp")):
                    yield os.path.join(root, name)


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    allowed = set()
    with open(argv[1], encoding="utf-8") as allow_list:
        for entry in allow_list:
            entry = entry.split("#")[0].strip()
            if entry:
                allowed.add(entry)
    found = not_allowed = 0
    root = argv[2]
    for path in sources(os.path.join(root, directory) for directory in argv[3:]):
        with open(path, encoding="utf-8", errors="replace") as source:
            _, declarations = scan(source.read())
        short = os.path.relpath(path, root)
        for declaration in declarations:
            name = mutable_variable(declaration)
            if name is None:
                continue
            found += 1
            entry = f"{short}:{name}"
            verdict = "allowed" if entry in allowed else "NOT ALLOWED"
            not_allowed += entry not in allowed
            print(f"{short}:{declaration.line}: {name}: {verdict}")
    print(f"{found} mutable variables that outlive a call, {not_allowed} not allowed")
    return 1 if not_allowed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
