"""Reads what SDL's disk audio driver wrote: signed 16-bit little-endian
stereo frames at the rate the player opened the device with, written in real
time, so a byte offset is a moment since the device opened."""

import array
import math

RATE = 44100
CHANNELS = 2
WINDOW = 0.010  # seconds per level reading


def levels(path, rate=RATE):
    """RMS level in dBFS of every 10 ms window of the file."""
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    per_window = int(rate * WINDOW) * CHANNELS
    result = []
    for start in range(0, len(samples) - per_window + 1, per_window):
        chunk = samples[start:start + per_window]
        power = sum(s * s for s in chunk) / per_window
        result.append(10 * math.log10(power / (32768.0 ** 2)) if power > 0 else -120.0)
    return result


def sounding_stretches(path, threshold_db=-45.0, min_length=0.05, gap=0.15, rate=RATE):
    """(start, end) seconds of every stretch above the threshold; stretches
    closer than `gap` are one, shorter than `min_length` are ignored."""
    stretches = []
    start = None
    last_loud = None
    for i, level in enumerate(levels(path, rate)):
        t = i * WINDOW
        if level > threshold_db:
            if start is None:
                start = t
            elif last_loud is not None and t - last_loud > gap:
                stretches.append((start, last_loud + WINDOW))
                start = t
            last_loud = t
    if start is not None:
        stretches.append((start, last_loud + WINDOW))
    return [(a, b) for a, b in stretches if b - a >= min_length]
