#!/usr/bin/env python3
"""Writes trefoil.obj, the README's model: a tube round a trefoil knot, 2880
triangles. Usage: python3 docs/models/make_trefoil.py [OUTPUT]"""
import math
import sys

ALONG, AROUND, TUBE = 144, 10, 0.42


def knot(t):
    return (math.sin(t) + 2 * math.sin(2 * t), math.cos(t) - 2 * math.cos(2 * t), -math.sin(3 * t))


def sub(a, b):
    return [x - y for x, y in zip(a, b)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def unit(a):
    n = math.sqrt(sum(x * x for x in a))
    return [x / n for x in a]


points = []
for i in range(ALONG):
    t = 2 * math.pi * i / ALONG
    centre = knot(t)
    tangent = unit(sub(knot(t + 1e-3), knot(t - 1e-3)))
    side = unit(cross(tangent, [0, 0, 1]))
    up = cross(side, tangent)
    for j in range(AROUND):
        a = 2 * math.pi * j / AROUND
        points.append([centre[k] + TUBE * (math.cos(a) * side[k] + math.sin(a) * up[k])
                       for k in range(3)])
with open(sys.argv[1] if len(sys.argv) > 1 else "trefoil.obj", "w") as out:
    out.write("# A tube round a trefoil knot, written by make_trefoil.py\n")
    out.writelines("v %.4f %.4f %.4f\n" % tuple(p) for p in points)
    for i in range(ALONG):
        for j in range(AROUND):
            a, b = i * AROUND + j, (i + 1) % ALONG * AROUND + j
            c, d = (i + 1) % ALONG * AROUND + (j + 1) % AROUND, i * AROUND + (j + 1) % AROUND
            out.write("f %d %d %d\nf %d %d %d\n" % (a + 1, b + 1, c + 1, a + 1, c + 1, d + 1))
