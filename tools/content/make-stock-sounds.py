#!/usr/bin/env python3
"""Writes the fourteen stock sounds (16-bit mono WAV, 22050 Hz), each
synthesised from tones, sweeps and seeded noise.

    python3 tools/content/make-stock-sounds.py content/sounds
"""
import io
import math
import random
import struct
import sys
import wave

from contentfiles import folder_argument, write

RATE = 22050


def tone(freq, seconds, decay=8.0, volume=0.6, end_freq=None):
    n = int(RATE * seconds)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq if end_freq is None else freq + (end_freq - freq) * i / n
        phase += 2 * math.pi * f / RATE
        out.append(volume * math.exp(-decay * t) * math.sin(phase))
    return out


def noise(seconds, decay=10.0, volume=0.6, seed=1, smooth=0.0):
    rng = random.Random(seed)
    n = int(RATE * seconds)
    out = []
    last = 0.0
    for i in range(n):
        t = i / RATE
        last = smooth * last + (1 - smooth) * rng.uniform(-1, 1)
        out.append(volume * math.exp(-decay * t) * last)
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


SOUNDS = {
    "bass.wav": lambda: tone(180, 0.5, decay=5, end_freq=90),
    "collide.wav": lambda: mix(noise(0.7, decay=6, volume=0.8, seed=2, smooth=0.6), tone(60, 0.7, decay=5)),
    "glassbreak.wav": lambda: mix(noise(0.6, decay=7, seed=3), tone(3200, 0.4, decay=12, volume=0.3),
                                  tone(4700, 0.3, decay=15, volume=0.2)),
    "switch.wav": lambda: seq(noise(0.01, decay=0, seed=4), tone(2000, 0.04, decay=80, volume=0.5)),
    "clickfast.wav": lambda: seq(*[seq(noise(0.006, decay=0, seed=5 + i), silence(0.06)) for i in range(4)]),
    "Rubber band sling shot.wav": lambda: tone(120, 0.35, decay=6, end_freq=600),
    "pageturn.wav": lambda: noise(0.3, decay=9, volume=0.4, seed=9, smooth=0.8),
    "electronicpingshort.wav": lambda: tone(1320, 0.3, decay=10),
    "snap.wav": lambda: seq(noise(0.015, decay=0, volume=0.8, seed=10), tone(900, 0.05, decay=60, volume=0.3)),
    "splat.wav": lambda: noise(0.35, decay=10, volume=0.8, seed=11, smooth=0.9),
    "SWITCH3.wav": lambda: seq(noise(0.008, decay=0, volume=0.5, seed=12), tone(700, 0.05, decay=70, volume=0.4)),
    "flashbulb.wav": lambda: mix(tone(2500, 0.4, decay=6, end_freq=4000, volume=0.3), noise(0.05, decay=40, seed=13)),
    "swoosh.wav": lambda: [s * math.sin(math.pi * i / int(RATE * 0.4))
                           for i, s in enumerate(noise(0.4, decay=0, volume=0.5, seed=14, smooth=0.85))],
    "victory.wav": lambda: seq(tone(523, 0.15, decay=4), tone(659, 0.15, decay=4), tone(784, 0.15, decay=4),
                               tone(1047, 0.5, decay=3)),
}


def write_sound(folder, name, samples):
    """Writes the samples as a 16-bit mono WAV file folder/name, replacing
    the old file whole."""
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s * scale)) * 32767)) for s in samples)
    data = io.BytesIO()
    with wave.open(data, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    write(folder, name, data.getvalue())


USAGE = "usage: make-stock-sounds.py [FOLDER]\nWrites the stock sound effects (default folder: the current one).\n"


def main():
    folder = folder_argument(USAGE, ".")
    for name, make in SOUNDS.items():
        write_sound(folder, name, make())


if __name__ == "__main__":
    main()
