#!/usr/bin/env python3
"""The loops of bench_pascalscript in Python 3, for comparison: prints the median of 5 runs in ms.

Each loop runs inside a function (Python's fastest form: local variables, and `s = s + 'x'` is
appended in place there) and, for the record, at module level.
"""
import statistics
import time


def integer_additions():
    s = 0
    for i in range(1, 10000001):
        s = s + i
    assert s == 50000005000000


def integer_while_loop():
    s = 0
    i = 0
    while i < 10000000:
        i = i + 1
        s = s + i
    assert s == 50000005000000


def string_concatenation():
    s = ''
    for i in range(1, 1000001):
        s = s + 'x'
    assert len(s) == 1000000


def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)


def calls():
    assert fib(25) == 75025


def median_ms(fn, runs=5):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


for name, fn in [('IntegerAdditions', integer_additions), ('IntegerWhileLoop', integer_while_loop),
                 ('StringConcatenation', string_concatenation), ('Calls', calls)]:
    print(f'{name:24s} {median_ms(fn):9.1f} ms')
