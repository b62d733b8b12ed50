#!/usr/bin/env python3
"""Writes the projectile models of the slingshot and the rocket tool, in the
place format, into a folder (by default content/fonts):

- SlingshotPellet.vntm: a grey ball one stud across; the tool gives it its
  speed.
- Rocket.vntm: a red 1 x 1 x 4 block, its nose its front face (-z). It flies
  by itself: a thrust fixed in the block pushes it forward and a lift equal
  to its weight keeps it from falling, so it keeps the line the tool aims it
  along.

    python3 tools/content/make-projectiles.py [FOLDER]

The output is the same on every run.
"""

import os
import sys

from contentfiles import PLACE_HEADER, write, folder_argument


# The world's gravity in studs per second squared, and the mass of a part:
# its volume in cubic studs.
GRAVITY = 9.81 * 20
ROCKET_SIZE = (1, 1, 4)
# Forward push per unit of mass: the rocket gains 150 studs per second in
# every second of flight.
ROCKET_ACCELERATION = 150

BALL, BLOCK = 0, 1
SYMMETRIC = 0
FACES = ('Back', 'Bottom', 'Front', 'Left', 'Right', 'Top')


def number(value):
    text = repr(float(value))
    return text[:-2] if text.endswith('.0') else text


def vector(name, values, indent):
    lines = [f'{indent}<Vector3 name="{name}">']
    lines += [f'{indent}\t<{axis}>{number(v)}</{axis}>' for axis, v in zip('XYZ', values)]
    lines.append(f'{indent}</Vector3>')
    return lines


def part(referent, name, shape, size, color, children, depth=1):
    """A free, smooth part at the origin; children are lists of lines."""
    t = '\t' * depth
    p = t + '\t\t'
    lines = [f'{t}<Item class="Part" referent="{referent}">', f'{t}\t<Properties>',
             f'{p}<bool name="Anchored">false</bool>']
    for face in FACES:
        lines.append(f'{p}<token name="{face}Surface">0</token>')
    lines.append(f'{p}<int name="BrickColor">{color}</int>')
    lines.append(f'{p}<CoordinateFrame name="CFrame">')
    lines += [f'{p}\t<{axis}>0</{axis}>' for axis in 'XYZ']
    lines += [f'{p}\t<R{r}{c}>{1 if r == c else 0}</R{r}{c}>' for r in range(3) for c in range(3)]
    lines.append(f'{p}</CoordinateFrame>')
    lines.append(f'{p}<bool name="CanCollide">true</bool>')
    lines.append(f'{p}<token name="FormFactor">{SYMMETRIC}</token>')
    lines.append(f'{p}<bool name="Locked">false</bool>')
    lines.append(f'{p}<string name="Name">{name}</string>')
    lines.append(f'{p}<token name="shape">{shape}</token>')
    lines += vector('size', size, p)
    lines.append(f'{t}\t</Properties>')
    for child in children:
        lines += [t + '\t' + line for line in child]
    lines.append(f'{t}</Item>')
    return lines


def mover(class_name, referent, force):
    lines = [f'<Item class="{class_name}" referent="{referent}">', '\t<Properties>',
             f'\t\t<string name="Name">{class_name}</string>']
    lines += vector('force', force, '\t\t')
    lines += ['\t</Properties>', '</Item>']
    return lines


def document(lines):
    return PLACE_HEADER + '\n'.join(lines) + '\n</vantor>\n'


def pellet():
    return document(part('VNT0', 'SlingshotPellet', BALL, (1, 1, 1), 199, []))


def rocket():
    mass = ROCKET_SIZE[0] * ROCKET_SIZE[1] * ROCKET_SIZE[2]
    thrust = mover('BodyThrust', 'VNT1', (0, 0, -ROCKET_ACCELERATION * mass))
    lift = mover('BodyForce', 'VNT2', (0, round(GRAVITY * mass, 3), 0))
    return document(part('VNT0', 'Rocket', BLOCK, ROCKET_SIZE, 21, [thrust, lift]))


USAGE = "usage: make-projectiles.py [FOLDER]\nWrites the slingshot pellet and rocket models (default folder: content/fonts).\n"


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = folder_argument(USAGE, os.path.join(root, 'content', 'fonts'))
    write(folder, 'SlingshotPellet.vntm', pellet())
    write(folder, 'Rocket.vntm', rocket())


if __name__ == '__main__':
    main()
