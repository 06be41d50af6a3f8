#!/usr/bin/env python3
"""The translation check run over small source trees: a Cyrillic text passes only where a marking call
encloses it or where the keep list names it.

Usage: test_check_extracted.py LUPDATE CHECK_SCRIPT
"""
import os
import subprocess
import sys
import tempfile
import unittest

LUPDATE, CHECK = sys.argv[1], sys.argv[2]

# The connection's busy refusal as it stood: thrown raw in one function, marked in the next.
CONNECTION_BEFORE = '''#include "connection.h"
#include <QCoreApplication>

QList<FieldType> Connection::describeParameters(const SqlStatement &statement)
{
    if (m_busy)
        throw DataError(QStringLiteral("На соединении уже выполняется запрос; дождитесь его окончания"));
    ensureOpen();
    return {};
}

std::vector<DriverResult> Connection::run(const SqlStatement &statement, int timeoutSeconds)
{
    if (m_busy)
        throw DataError(QCoreApplication::translate("connection", "На соединении уже выполняется запрос; дождитесь его окончания"));
    return {};
}
'''

CASES = [
    # (name, file text, keep list, expected problem lines: (line, words of the message))
    ('a text thrown raw while the same text is marked in the next function', CONNECTION_BEFORE, '',
     [(7, 'not marked for translation where it stands')]),
    ('the same text marked at both places', CONNECTION_BEFORE.replace(
        'QStringLiteral("На соединении', 'QCoreApplication::translate("connection", "На соединении'), '', []),
    ('a call opened on an earlier line that the text continues',
     'void f()\n{\n    show(QCoreApplication::translate("f",\n                                     "Первая "\n'
     '                                     "строка"));\n}\n', '', []),
    ('a tr() of a class, with arguments after the text',
     'struct T { Q_DECLARE_TR_FUNCTIONS(T) };\nvoid f(int n)\n{\n    show(T::tr("Строк: %1").arg(n));\n}\n',
     '', []),
    ('a table of captions without a mark, translated where shown',
     'struct T { Q_DECLARE_TR_FUNCTIONS(T) };\nvoid f()\n{\n    const char *captions[] = {"Регион",\n'
     '                              "Область"};\n    for (auto c : captions)\n        show(T::tr(c));\n}\n',
     '', [(4, 'not marked for translation where it stands'), (5, 'not marked for translation where it stands')]),
    ('a table of captions marked with QT_TRANSLATE_NOOP',
     'void f()\n{\n    const char *captions[] = {QT_TRANSLATE_NOOP("T", "Регион"), QT_TRANSLATE_NOOP("T", "Область")};\n'
     '    for (auto c : captions)\n        show(QCoreApplication::translate("T", c));\n}\n', '', []),
    ('a helper given a raw text that it translates itself',
     'void add(const char *label) { show(QCoreApplication::translate("T", label)); }\n'
     'void f()\n{\n    add("Компонент");\n}\n', '', [(4, 'not marked for translation where it stands')]),
    ('an unmarked text on the keep list', 'void f()\n{\n    run("SELECT \'Наименование\' AS Caption");\n}\n',
     "src/a.cpp\tSELECT 'Наименование' AS Caption\n", []),
    ('texts translated at namespace scope, before the language is installed',
     'namespace {\nconst QString Main = QCoreApplication::translate("e", "<Основная>");\n}\n'
     'static const QStringList Names = {\n    QCoreApplication::translate("e", "Первый")};\n'
     'namespace qv::data {\nextern "C" {\nconst QString Error = T::tr("Ошибка");\n}\n}\n', '',
     [(2, 'translated while the static objects are made'), (5, 'translated while the static objects are made'),
      (8, 'translated while the static objects are made')]),
    ('texts translated where they are shown: functions, lambdas, default arguments, function statics',
     'struct T { Q_DECLARE_TR_FUNCTIONS(T) };\nnamespace {\nconst char *const Mark = QT_TRANSLATE_NOOP("e", "Метка");\n'
     'const auto caption = [] { return T::tr("Заголовок"); };\nQString shown(const QString &s = T::tr("Пусто"));\n}\n'
     'T &T::operator=(const T &) { show(T::tr("Присвоено")); return *this; }\n'
     'QString f()\n{\n    static const QString text = QCoreApplication::translate("e", "Текст");\n'
     '    const QStringList list{T::tr("Строка")};\n    return text;\n}\n', '', []),
    ('a whole file on the keep list', 'void f()\n{\n    run("один", "два");\n}\n', 'src/a.cpp\n', []),
]


def run_check(text, keep):
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, 'src'))
        with open(os.path.join(root, 'src', 'a.cpp'), 'w', encoding='utf-8') as f:
            f.write(text)
        keep_path = os.path.join(root, 'keep.txt')
        with open(keep_path, 'w', encoding='utf-8') as f:
            f.write(keep)
        return subprocess.run([sys.executable, CHECK, LUPDATE, os.path.join(root, 'src'), keep_path],
                              capture_output=True, text=True)


class CheckExtracted(unittest.TestCase):
    def test_cases(self):
        for name, text, keep, expected in CASES:
            with self.subTest(name):
                run = run_check(text, keep)
                problems = [l for l in run.stdout.splitlines() if l.startswith('src/a.cpp:')]
                self.assertEqual(len(problems), len(expected), run.stdout + run.stderr)
                for line, words in expected:
                    self.assertTrue(any(p.startswith(f'src/a.cpp:{line}: {words}') for p in problems),
                                    run.stdout)
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
