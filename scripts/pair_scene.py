#!/usr/bin/env python3
# Draws the picture and the depth map of the README's molvex-pair example, a brick
# wall with a ball and a box in front of it, as p.ppm and d.pgm in the current folder:
#   python3 scripts/pair_scene.py
#   pnmtopng -compression 9 p.ppm > docs/pair_picture.png
#   pnmtopng -compression 9 d.pgm > docs/pair_depth.png
import math, random
W, H = 480, 320
random.seed(3)
pic = bytearray(); dep = bytearray()
for y in range(H):
    for x in range(W):
        # a brick wall far behind
        row = y // 20; off = 20 if row % 2 else 0
        mortar = (y % 20 < 2) or ((x + off) % 40 < 2)
        n = random.randint(-12, 12)
        if mortar: c = (200 + n, 195 + n, 185 + n)
        else:
            tone = ((x + off) // 40 * 7 + row * 13) % 5
            c = (150 + tone * 12 + n, 60 + tone * 6 + n, 45 + n)
        z = 0.0
        # a ball
        dx, dy = (x - 170) / 90.0, (y - 170) / 90.0
        if dx * dx + dy * dy < 1:
            zz = math.sqrt(1 - dx * dx - dy * dy)
            light = max(0.0, (-0.4 * dx - 0.5 * dy + 0.77 * zz))
            spec = light ** 30
            c = (int(30 + 40 * light + 200 * spec), int(80 + 100 * light + 170 * spec), int(150 + 100 * light + 100 * spec))
            z = 0.45 + 0.45 * zz
        # a box in front, to the right
        if 300 <= x < 420 and 120 <= y < 260:
            check = ((x - 300) // 15 + (y - 120) // 15) % 2
            c = (40 + 160 * check, 170, 60 + 80 * check)
            z = 0.95
        pic += bytes(max(0, min(255, v)) for v in c)
        dep.append(int(round(z * 255)))
open('p.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (W, H) + pic)
open('d.pgm', 'wb').write(b'P5\n%d %d\n255\n' % (W, H) + dep)
