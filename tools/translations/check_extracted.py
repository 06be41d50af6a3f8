#!/usr/bin/env python3
"""Fails when a Cyrillic string literal in the sources is not marked for translation where it stands.

Usage: check_extracted.py LUPDATE SOURCE_DIR KEEP_LIST

Runs lupdate over SOURCE_DIR into a temporary .ts file and reads every extracted source text from it. Each
Cyrillic string literal of the sources (adjacent literals joined, escapes decoded, as the compiler and
lupdate see them) must be an argument of a marking call (tr, translate, QT_TR_NOOP, QT_TRANSLATE_NOOP...)
that encloses it, whether that call opens on the literal's line or on an earlier line that the literal
continues, and it must be among the extracted texts. The same text marked at another place does not mark
this one. A literal that is not marked must be on KEEP_LIST, the short list of texts that are never
translated. A tr() call that lupdate cannot give a context fails too, and so does a translating call
(tr, translate) that runs while the static objects are made: one in the initialiser of an object at
namespace scope, which runs before main installs the user's language and so never follows it.

Usage: check_extracted.py --literals FILE lists the literals of FILE with the call that encloses each.
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CYRILLIC = re.compile('[\u0400-\u04FF]')
SIMPLE_ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '"': '"', "'": "'", '\\': '\\', '?': '?',
                  'a': '\a', 'b': '\b', 'f': '\f', 'v': '\v', '0': '\0'}
RAW_START = re.compile(r'(u8|u|U|L)?R"([^(\s]*)\(')
PLAIN_START = re.compile(r'(u8|u|U|L)?"')
IDENTIFIER_BEFORE = re.compile(r'([A-Za-z_][A-Za-z_0-9]*)\s*$')
# The calls whose literal arguments lupdate extracts at the place they stand.
MARKING_CALLS = {'tr', 'trUtf8', 'translate', 'QT_TR_NOOP', 'QT_TR_NOOP_UTF8', 'QT_TRANSLATE_NOOP',
                 'QT_TRANSLATE_NOOP3', 'QT_TRANSLATE_NOOP_UTF8', 'QT_TR_N_NOOP', 'QT_TRANSLATE_N_NOOP',
                 'QT_TRANSLATE_N_NOOP3'}


def decode(body):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == '\\' and i + 1 < len(body):
            n = body[i + 1]
            if n == 'x':
                digits = re.match(r'[0-9a-fA-F]+', body[i + 2:]).group(0)
                out.append(chr(int(digits, 16)))
                i += 2 + len(digits)
            elif n == 'u':
                out.append(chr(int(body[i + 2:i + 6], 16)))
                i += 6
            else:
                out.append(SIMPLE_ESCAPES.get(n, n))
                i += 2
            continue
        out.append(c)
        i += 1
    return ''.join(out)


def literals(text):
    """(line, text, call) of every string literal, call being the name before the innermost bracket that
    encloses it ('' for a brace, a square bracket or no name); literals separated only by white space are
    joined."""
    found = []
    pending = None  # [line, parts, end, call]
    brackets = []  # the name before each open bracket
    i, n, line = 0, len(text), 1

    def add(start_line, body, start, end):
        nonlocal pending
        if pending and text[pending[2]:start].strip() == '':
            pending[1].append(body)
            pending[2] = end
        else:
            if pending:
                found.append((pending[0], ''.join(pending[1]), pending[3]))
            pending = [start_line, [body], end, brackets[-1] if brackets else '']

    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
        elif c in '([{':
            m = IDENTIFIER_BEFORE.search(text, max(0, i - 80), i) if c == '(' else None
            brackets.append(m.group(1) if m else '')
            i += 1
        elif c in ')]}':
            if brackets:
                brackets.pop()
            i += 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            line += text.count('\n', i, j)
            i = j
        elif (m := RAW_START.match(text, i)) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = text.find(')' + m.group(2) + '"', m.end())
            body = text[m.end():end]
            j = end + len(m.group(2)) + 2
            add(line, body, i, j)
            line += body.count('\n')
            i = j
        elif (m := PLAIN_START.match(text, i)) and (m.group(1) or i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            j = m.end()
            raw = []
            while j < n and text[j] != '"':
                step = 2 if text[j] == '\\' else 1
                raw.append(text[j:j + step])
                j += step
            add(line, decode(''.join(raw)), i, j + 1)
            i = j + 1
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == '\\' else 1
            i = j + 1
        else:
            i += 1
    if pending:
        found.append((pending[0], ''.join(pending[1]), pending[3]))
    return found


# The calls that translate at once; a text they give at namespace scope is made before main runs.
TRANSLATING_CALLS = {'tr', 'trUtf8', 'translate', 'qtTrId'}
NAMESPACE_OPENING = re.compile(r'^\s*((inline\s+)?namespace\b|extern\s*$)')  # a literal "C" is blanked
IDENTIFIER = re.compile(r'[A-Za-z_][A-Za-z_0-9]*')


def code_only(text):
    """The text with comments, string and character literals and preprocessor lines blanked (line breaks
    kept), so that only code is left to read."""
    out = list(text)
    i, n = 0, len(text)

    def blank(start, end):
        for k in range(start, end):
            if out[k] != '\n':
                out[k] = ' '

    at_line_start = True
    while i < n:
        c = text[i]
        if c == '\n':
            at_line_start = True
            i += 1
            continue
        if at_line_start and c == '#':
            j = i
            while j < n and (text[j] != '\n' or text[j - 1] == '\\'):
                j += 1
            blank(i, j)
            i = j
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif (m := RAW_START.match(text, i)) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = text.find(')' + m.group(2) + '"', m.end())
            j = n if end < 0 else end + len(m.group(2)) + 2
            blank(i, j)
            i = j
        elif (m := PLAIN_START.match(text, i)) and (m.group(1) or i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            j = m.end()
            while j < n and text[j] != '"' and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            blank(i, j + 1)
            i = j + 1
        elif c == "'" and not (i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != "'" and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            blank(i, j + 1)
            i = j + 1
        else:
            i += 1
    return ''.join(out)


def static_translations(text):
    """(line, call) of every translating call made while the static objects are made: in a declaration at
    namespace scope (inside namespaces and extern blocks only), in its initialiser after '=' or inside its
    parentheses or braces. Calls in function, class and lambda bodies run later and are left alone; so are
    default arguments of functions, which run at each call."""
    code = code_only(text)
    found = []
    # One entry per open brace: 'ns' (a namespace or extern block), 'init' (the braces of an initialiser
    # at namespace scope) or 'body' (anything else: functions, classes, enums, lambdas).
    braces = []
    statement = 0  # where the declaration under way at namespace scope starts
    parens = 0  # open parentheses of that declaration
    assigned = -1  # where its top-level '=' stands, -1 before it
    i, n, line = 0, len(code), 1

    def static_scope():
        return all(kind != 'body' for kind in braces)

    while i < n:
        c = code[i]
        if c == '\n':
            line += 1
        elif not static_scope():
            if c == '{':
                braces.append('body')
            elif c == '}':
                braces.pop()
                if static_scope():
                    statement, parens, assigned = i + 1, 0, -1
        elif c == '(':
            parens += 1
        elif c == ')':
            parens = max(0, parens - 1)
        elif c == '=' and parens == 0 and (not braces or braces[-1] == 'ns') and assigned < 0 \
                and code[i + 1:i + 2] != '=' and code[i - 1:i] not in '=!<>+-*/%&|^' \
                and not re.search(r'\boperator\s*$', code[statement:i]):
            assigned = i
        elif c == ';' and parens == 0 and (not braces or braces[-1] == 'ns'):
            statement, assigned = i + 1, -1
        elif c == '{':
            before = code[statement:i]
            if (not braces or braces[-1] == 'ns') and parens == 0 and assigned < 0 and NAMESPACE_OPENING.match(before):
                braces.append('ns')
                statement, assigned = i + 1, -1
            elif (assigned >= 0 or parens > 0 or braces[-1:] == ['init']) and '[' not in code[max(assigned, statement):i]:
                braces.append('init')
            else:
                braces.append('body')
        elif c == '}':
            kind = braces.pop() if braces else 'ns'
            if kind == 'ns':
                statement, parens, assigned = i + 1, 0, -1
        elif (c.isalpha() or c == '_') and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == '_')):
            m = IDENTIFIER.match(code, i)
            word = m.group(0)
            after = code[m.end():m.end() + 40].lstrip()
            if word in TRANSLATING_CALLS and after.startswith('(') and (assigned >= 0 or (braces and braces[-1] == 'init')):
                found.append((line, word))
            i = m.end()
            continue
        i += 1
    return found


def normalised(text):
    return text.replace('\r\n', '\n').replace('\r', '\n')


def source_text(element):
    # lupdate writes control characters as <byte value="xd"/> elements.
    parts = [element.text or '']
    for child in element:
        value = child.get('value', '')
        parts.append(chr(int(value[1:], 16) if value.startswith('x') else int(value)))
        parts.append(child.tail or '')
    return ''.join(parts)


def read_keep_list(path):
    files, texts = set(), set()
    with open(path, encoding='utf-8') as f:
        for raw in f:
            entry = raw.rstrip('\n')
            if not entry.strip() or entry.lstrip().startswith('#'):
                continue
            if '\t' in entry:
                file, text = entry.split('\t', 1)
                texts.add((file, normalised(decode(text))))
            else:
                files.add(entry.strip())
    return files, texts


def main():
    if sys.argv[1:2] == ['--literals']:
        with open(sys.argv[2], encoding='utf-8') as f:
            for line, text, call in literals(f.read()):
                print(f'{line}\t{call}\t{text!r}')
        return 0
    lupdate, source_dir, keep_path = sys.argv[1:4]
    root = os.path.dirname(os.path.abspath(source_dir))
    with tempfile.TemporaryDirectory() as tmp:
        ts = os.path.join(tmp, 'texts.ts')
        run = subprocess.run([lupdate, '-no-obsolete', '-locations', 'none', '-source-language', 'ru_RU',
                              '-target-language', 'en_US', '-extensions', 'cpp,h', source_dir, '-ts', ts],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stdout + run.stderr)
            return 2
        problems = [l for l in (run.stdout + run.stderr).splitlines() if 'cannot be called without context' in l]
        known = {normalised(source_text(s)) for s in ET.parse(ts).iter('source')}
    keep_files, keep_texts = read_keep_list(keep_path)
    for folder, _, names in os.walk(source_dir):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            if relative in keep_files:
                continue
            with open(path, encoding='utf-8') as f:
                content = f.read()
            for line, call in static_translations(content):
                problems.append(f'{relative}:{line}: translated while the static objects are made, before the '
                                f'language is installed: {call}() at namespace scope; translate where the text is shown')
            for line, text, call in literals(content):
                text = normalised(text)
                if not CYRILLIC.search(text) or (relative, text) in keep_texts:
                    continue
                if call not in MARKING_CALLS:
                    problems.append(f'{relative}:{line}: not marked for translation where it stands: {text!r}')
                elif text not in known:
                    problems.append(f'{relative}:{line}: not extracted for translation: {text!r}')
    for p in problems:
        print(p)
    if problems:
        print(f'{len(problems)} texts cannot be translated: mark them with tr(), QT_TR_NOOP or '
              f'QT_TRANSLATE_NOOP, or put a text that is never translated on {os.path.relpath(keep_path, root)}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
