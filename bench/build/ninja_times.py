#!/usr/bin/env python3
"""Where a build's time went, from ninja's log: seconds per kind of code, per
target and per step (a step that writes several files counts once).

    python3 bench/build/ninja_times.py BUILD/.ninja_log [TOP_N]

On a build run with as many jobs as cores, a step's seconds are close to its CPU
seconds (the fuzz targets' nested build is one step of its own).
"""
import collections
import sys


def steps(path):
    seen = {}
    for line in open(path):
        if line.startswith('#'):
            continue
        start, end, _mtime, out, cmdhash = line.rstrip('\n').split('\t')
        seen.setdefault((start, end, cmdhash), out)
    return [((int(k[1]) - int(k[0])) / 1000.0, out) for k, out in seen.items()]


def kind(out):
    for prefix, name in (('tests/', 'tests'), ('bench/', 'bench'), ('server/', 'server'),
                         ('tools/', 'tools'), ('resources', 'resources'), ('content-stamps', 'resources')):
        if out.startswith(prefix) or ('/' + prefix) in out:
            return name
    return 'game and engine'


def target(out):
    if '/CMakeFiles/' in out:
        folder, rest = out.split('/CMakeFiles/', 1)
        return folder + '/' + rest.split('/', 1)[0]
    return out


def main():
    rows = steps(sys.argv[1])
    top = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    print(f"{len(rows)} steps, {sum(t for t, _ in rows):.0f} s in all")
    for title, key in (('by kind', kind), ('by target', target)):
        sums = collections.Counter()
        for t, out in rows:
            sums[key(out)] += t
        print(f"-- {title}")
        for name, t in sums.most_common(top):
            print(f"{t:8.1f}  {name}")
    print("-- slowest steps")
    for t, out in sorted(rows, reverse=True)[:top]:
        print(f"{t:8.1f}  {out}")


if __name__ == '__main__':
    main()
