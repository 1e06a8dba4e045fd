"""A brace-depth scan of C++ sources: enough of the language to find where each function's body
begins and ends and which declarations sit at namespace scope, not a parser.

Comments, string and character literals and preprocessor lines are blanked first (keeping the
line breaks, so that line numbers stay true); then every brace is classed by the statement in
front of it: a namespace, a class (struct, union, enum), a function body, or an initialiser."""

import re
from dataclasses import dataclass, field

NAMESPACE, CLASS, FUNCTION, INITIALISER = "namespace", "class", "function", "initialiser"


def blank_out(text):
    """The text with comments, literals and preprocessor lines replaced by spaces."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of the line, or on past a backslash-newline.
            while i < n and not (text[i] == "\n" and text[i - 1] != "\\"):
                out.append("\n" if text[i] == "\n" else " ")
                i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        line_start = c == "\n"
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.extend("\n" if ch == "\n" else " " for ch in text[i:end])
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""')
            out.extend("\n" if ch == "\n" else " " for ch in text[i + 2:end])
            i = end
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            # A digit separator (1'000) is not a literal; anything else quoted is.
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


@dataclass
class Function:
    name: str
    first_line: int
    last_line: int


@dataclass
class Declaration:
    """A statement ended by a semicolon, with the scopes it stands in."""
    text: str
    line: int
    scopes: list = field(default_factory=list)


FUNCTION_TAIL = re.compile(
    r"\)\s*(const|noexcept(\s*\([^()]*\))?|override|final|mutable|&|&&|->[^;{}=]*|"
    r"try|:[^;{}]*)?\s*(const|noexcept|override|final|->[^;{}=]*|\s)*$")
CLASS_HEAD = re.compile(r"\b(class|struct|union|enum)\b")


def without_groups(text):
    """The text with every parenthesised group taken out: what stands at its top level."""
    previous = None
    while previous != text:
        previous, text = text, re.sub(r"\([^()]*\)", "()", text)
    return text


def class_of_brace(statement, scope):
    """What a brace opens, judged by the statement text before it."""
    s = statement.strip()
    if scope == FUNCTION:
        return FUNCTION  # a block, lambda or local initialiser: all part of the body
    if re.search(r"\bnamespace\b", s) or re.fullmatch(r'extern\s+"C?"', s):
        return NAMESPACE
    top = without_groups(s)
    if "=" in top.replace("==", "").replace("operator=", "") and "operator" not in top:
        return INITIALISER  # `T name = {`, or a lambda given to a variable
    if FUNCTION_TAIL.search(s) or re.search(r"\)\s*:", top):
        return FUNCTION  # a body, or a constructor's initialiser list before it
    if CLASS_HEAD.search(top):
        return CLASS
    return INITIALISER  # `T name{`


def function_name(statement):
    before_paren = statement.split("(")[0].split()
    return before_paren[-1] if before_paren else "(lambda)"


def scan(text):
    """The functions (with their first and last lines) and the declarations of a source."""
    code = blank_out(text)
    functions, declarations = [], []
    stack = []  # (kind, statement before it, line that statement began)
    statement, statement_line = "", 1
    line = 1

    def scope():
        return stack[-1][0] if stack else NAMESPACE

    def declare():
        if statement.strip():
            declarations.append(Declaration(statement.strip(), statement_line,
                                            [kind for kind, *_ in stack]))

    for c in code:
        if c == "\n":
            line += 1
            statement += " "
            continue
        if c == "{":
            kind = INITIALISER if scope() == INITIALISER else class_of_brace(statement, scope())
            if kind == INITIALISER:
                stack.append((kind, statement, statement_line))
                statement += "{"
                continue
            if scope() == FUNCTION:
                declare()  # a local `static T name{...}` ends here as far as its storage goes
            stack.append((kind, statement, statement_line))
            statement, statement_line = "", line
        elif c == "}":
            kind, opening, opened_at = stack.pop() if stack else (NAMESPACE, "", line)
            if kind == INITIALISER:
                statement += "}"
                continue
            if kind == FUNCTION and scope() in (NAMESPACE, CLASS):
                functions.append(Function(function_name(opening), opened_at, line))
            statement, statement_line = "", line
        elif c == ";" and scope() != INITIALISER:
            declare()
            statement, statement_line = "", line
        else:
            if not statement.strip():
                statement_line = line
            statement += c
    return functions, declarations
