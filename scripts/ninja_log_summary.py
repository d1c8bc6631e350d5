#!/usr/bin/env python3
"""Where a build's time went, from its ninja log: the summed step time per kind of step (precompiled headers,
compiles, moc, links of libraries and programs) and the slowest steps."""
import sys
from collections import defaultdict


def kind_of(output):
    if output.endswith(('.gch', '.pch')):
        return 'precompiled headers'
    if output.endswith('.o'):
        return 'compiles of moc output' if '_autogen/' in output else 'compiles'
    if '_autogen/' in output or output.endswith(('.cpp', '.h', '.moc', '.rcc')):
        return 'moc, rcc and other generators'
    if output.endswith('.a'):
        return 'static libraries'
    if output.endswith('.so'):
        return 'shared libraries'
    return 'program links and other steps'


def main():
    path = sys.argv[1]
    name = sys.argv[2] if len(sys.argv) > 2 else path
    # A step with several outputs has a line for each; the first names it.
    steps = {}
    seen = set()
    with open(path) as log:
        for line in log:
            if line.startswith('#'):
                continue
            start, end, _, output, command = line.rstrip('\n').split('\t')
            if (start, end, command) in seen:
                continue
            seen.add((start, end, command))
            steps[output] = (int(end) - int(start)) / 1000.0
    totals = defaultdict(lambda: [0, 0.0])
    for output, seconds in steps.items():
        kind = kind_of(output)
        totals[kind][0] += 1
        totals[kind][1] += seconds
    print(f'{name}: {len(steps)} steps, {sum(steps.values()) / 60:.1f} step-minutes')
    for kind, (count, seconds) in sorted(totals.items(), key=lambda item: -item[1][1]):
        print(f'  {kind:<22} {count:5} steps {seconds / 60:8.1f} min')
    print('  slowest:')
    for output, seconds in sorted(steps.items(), key=lambda item: -item[1])[:8]:
        print(f'    {seconds:7.1f} s  {output}')


main()
