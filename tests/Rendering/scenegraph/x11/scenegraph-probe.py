#!/usr/bin/env python3
"""vntprobe scenegraph under Xvfb: exits 0, logs the start-up facts once
each and an empty sub-mesh registry at shut-down, writes a picture of more
than one colour, and the engine's window is a child of the game window.
Arguments: the probe, an output folder, the PNG reader."""
import os
import subprocess
import sys

probe, out, reader = sys.argv[1:4]
os.makedirs(out, exist_ok=True)
log, png = os.path.join(out, 'ogre.log'), os.path.join(out, 'sky.png')
for f in (log, png):
    if os.path.exists(f):
        os.remove(f)
run = subprocess.run([probe, 'scenegraph', '--log', log, '--frames', '3', '--out', png],
                     capture_output=True, text=True, timeout=100)
print(run.stdout, run.stderr)
assert run.returncode == 0, 'exit code %d' % run.returncode
assert 'engine window child of game window: yes' in run.stdout, 'not a child window'

lines = open(log, encoding='utf-8', errors='replace').read().splitlines()


def count(text):
    return sum(1 for line in lines if text in line)


for text in ('VNT zbuffer bits -1', 'VNT vidMemSize=', 'VNT useLargeVertexBuffer='):
    assert count(text) == 1, '%r logged %d times' % (text, count(text))
assert count('VNT sms c=0') == 1, 'no empty sub-mesh report'
assert count('VNT sms remaining: ') == 0, 'sub-meshes left'

w, h, ch, pixels = subprocess.run([sys.executable, reader, 'png', png], capture_output=True, text=True,
                                   check=True).stdout.split()[:4]
w, h, ch = int(w), int(h), int(ch)
step = 2 * ch
colours = {pixels[i:i + step] for i in range(0, len(pixels), step)}
print('picture %dx%d, %d colours' % (w, h, len(colours)))
assert (w, h) == (640, 480)
assert len(colours) > 1, 'one colour'


def pixel(x, y):
    at = (y * w + x) * step
    return tuple(int(pixels[at + 2 * c:at + 2 * c + 2], 16) for c in range(3))


# The default sky is noon: the sky box's upper half shows the plain sky,
# bluer than red and not the white of a box whose faces turned away.
top = pixel(w // 2, 20)
print('top of the sky', top)
assert top[2] > top[0] + 20 and top != (255, 255, 255), 'no sky box drawn: %r' % (top,)
