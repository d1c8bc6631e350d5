#!/usr/bin/env python3
"""Writes the app's sounds (resources/sounds/*.wav): short tones synthesised here, 16-bit mono PCM at
22050 Hz. The output is the same on every run, so the committed files can be checked against it."""

import math
import os
import struct
import wave

RATE = 22050
FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "sounds")


def tone(frequency, seconds, volume=0.5, harmonics=(1.0, 0.35, 0.12)):
    """A bell-like note: a few harmonics under a quick attack and an exponential decay."""
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, t / 0.008) * math.exp(-4.5 * t / seconds)
        value = sum(weight * math.sin(2 * math.pi * frequency * (n + 1) * t) for n, weight in enumerate(harmonics))
        samples.append(volume * envelope * value / sum(harmonics))
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    path = os.path.join(FOLDER, name + ".wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    print(os.path.relpath(path))


def main():
    os.makedirs(FOLDER, exist_ok=True)
    # A new message: two quick rising notes.
    write("msg_in", tone(880, 0.12) + tone(1320, 0.22))
    # A driver took the order: a rising major chord, note by note.
    write("order_accepted", tone(523.25, 0.16) + tone(659.25, 0.16) + tone(783.99, 0.16) + tone(1046.5, 0.4))
    # The driver is near: two short horn-like beeps.
    horn = (1.0, 0.6, 0.4, 0.2)
    write("taxi_nearby", tone(440, 0.15, harmonics=horn) + silence(0.07) + tone(440, 0.25, harmonics=horn))
    # The voice request's recording begins: one short high tick.
    write("record", tone(1568, 0.09, volume=0.4))
    # The voice request's recording was kept: a quick falling pair of notes.
    write("msg_sent", tone(1174.66, 0.08, volume=0.4) + tone(880, 0.14, volume=0.4))


if __name__ == "__main__":
    main()
