#!/usr/bin/python3
"""score_sounds.py — how well the word recordings can be told apart.

    tools/score_sounds.py [--all-words] [--list] LESSON_DIR SOUND_DIR

For every lesson N*.txt in LESSON_DIR, an offline speech recogniser
(pocketsphinx with its US English model, Debian packages pocketsphinx-en-us
and python3-pocketsphinx) is restricted to that lesson's words, one word
per utterance, and listens to SOUND_DIR/<spelling>.mp3 of each word. A
recording counts as recognised when the recogniser picks the word itself or
a word of the same pronunciation (a homophone in the same lesson). With
--all-words the choice is among all words of all lessons instead — a harder
test that separates voices the lesson test rates alike.

It also measures each file's edges: the level of its first and last 30 ms
relative to the RMS level of the whole clip. An edge less than 20 dB under
the clip's RMS is a cut onset or tail.

Prints one line per lesson, the misrecognised words (with what was heard),
the edges that fail, and a summary line:

    recognised 741/778 (95.2%), cut edges 0

--list prints every word with its result, for comparing two runs.
The result is the same on every run for the same files.
"""

import argparse
import glob
import math
import os
import struct
import subprocess
import sys
import tempfile

from pocketsphinx.pocketsphinx import Decoder

MODEL = "/usr/share/pocketsphinx/model/en-us"
EDGE_SECONDS = 0.03
EDGE_DB = 20.0
RATE = 16000


def read_lesson(path):
    words = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\r\n").split("\t")
            if len(parts) >= 2 and parts[1] and parts[1] not in words:
                words.append(parts[1])
    return words


def tokens(spelling):
    return spelling.lower().replace("-", " ").split()


def load_dictionary():
    prons = {}
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as f:
        for line in f:
            head, _, phones = line.strip().partition(" ")
            word = head.split("(")[0]
            prons.setdefault(word, []).append(phones.strip())
    return prons


def decode_samples(path):
    """The file as 16 kHz mono samples, with 0.2 s of silence either side as
    a player leaves around it."""
    raw = subprocess.run(
        ["sox", path, "-t", "raw", "-r", str(RATE), "-c", "1", "-b", "16", "-e", "signed-integer",
         "-", "pad", "0.2", "0.2"],
        check=True, capture_output=True).stdout
    return raw


def edge_levels(path):
    """dB of the first and last 30 ms relative to the clip's RMS, measured on
    the file at its own rate."""
    raw = subprocess.run(
        ["sox", path, "-t", "raw", "-c", "1", "-b", "16", "-e", "signed-integer", "-"],
        check=True, capture_output=True).stdout
    rate = int(float(subprocess.run(["soxi", "-r", path], check=True, capture_output=True).stdout))
    n = len(raw) // 2
    samples = struct.unpack("<%dh" % n, raw[: 2 * n])
    edge = int(rate * EDGE_SECONDS)

    def rms(seq):
        return math.sqrt(sum(s * s for s in seq) / max(1, len(seq))) + 1e-9

    whole = rms(samples)
    return (20 * math.log10(rms(samples[:edge]) / whole), 20 * math.log10(rms(samples[-edge:]) / whole))


def make_decoder(words, prons, work, name):
    vocab = sorted({t for w in words for t in tokens(w)})
    dict_path = os.path.join(work, name + ".dict")
    with open(dict_path, "w", encoding="utf-8") as f:
        for t in vocab:
            for i, p in enumerate(prons[t]):
                f.write("%s %s\n" % (t if i == 0 else "%s(%d)" % (t, i + 1), p))
    gram_path = os.path.join(work, name + ".gram")
    with open(gram_path, "w", encoding="utf-8") as f:
        f.write("#JSGF V1.0;\ngrammar words;\npublic <word> = %s;\n"
                % " | ".join(" ".join(tokens(w)) for w in sorted(set(words))))
    config = Decoder.default_config()
    config.set_string("-hmm", os.path.join(MODEL, "en-us"))
    config.set_string("-dict", dict_path)
    config.set_string("-jsgf", gram_path)
    config.set_string("-logfn", os.devnull)
    return Decoder(config)


def recognise(decoder, samples):
    decoder.start_utt()
    decoder.process_raw(samples, False, True)
    decoder.end_utt()
    hyp = decoder.hyp()
    return hyp.hypstr if hyp else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--all-words", action="store_true")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("lesson_dir")
    parser.add_argument("sound_dir")
    args = parser.parse_args()

    prons = load_dictionary()
    lessons = sorted(glob.glob(os.path.join(args.lesson_dir, "N*.txt")),
                     key=lambda p: int(os.path.basename(p)[1:-4]))
    lesson_words = [(os.path.basename(p)[:-4], read_lesson(p)) for p in lessons]
    everything = sorted({w for _, ws in lesson_words for w in ws})
    groups = [("all", everything)] if args.all_words else lesson_words

    def sounds_like(a, b):
        ta, tb = tokens(a), tokens(b)
        if ta == tb:
            return True
        if len(ta) != 1 or len(tb) != 1:
            return False
        return bool(set(prons[ta[0]]) & set(prons[tb[0]]))

    cues = {"OK", "no"}
    total = right = 0
    seen = {}
    wrong = []
    with tempfile.TemporaryDirectory() as work:
        for name, words in groups:
            decoder = make_decoder(words, prons, work, name)
            ok = n = 0
            for word in words:
                if word in cues:
                    continue
                path = os.path.join(args.sound_dir, word + ".mp3")
                heard = recognise(decoder, decode_samples(path))
                good = bool(heard) and sounds_like(heard, word)
                n += 1
                ok += good
                if not good:
                    wrong.append((name, word, heard))
                if args.list:
                    print("%s\t%s\t%s\t%s" % (name, word, "ok" if good else "MISS", heard))
                seen[word] = path
            total += n
            right += ok
            if not args.list:
                print("%-4s %3d/%3d" % (name, ok, n))

    cut = []
    for word, path in sorted(seen.items()):
        head, tail = edge_levels(path)
        if head > -EDGE_DB or tail > -EDGE_DB:
            cut.append((word, head, tail))

    for name, word, heard in wrong:
        print("missed %s: %s heard as '%s'" % (name, word, heard or "(nothing)"))
    for word, head, tail in cut:
        print("cut edge: %s (first 30 ms %.1f dB, last 30 ms %.1f dB)" % (word, head, tail))
    print("recognised %d/%d (%.1f%%), cut edges %d" % (right, total, 100.0 * right / max(1, total), len(cut)))


if __name__ == "__main__":
    sys.exit(main())
