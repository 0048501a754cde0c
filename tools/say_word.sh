#!/usr/bin/env bash
# say_word.sh — makes the recording of one English word, the same way for
# the shipped words (tools/make_sounds.sh runs it for each) and for a
# teacher's own list (the program and wordmill-lesson run it for each new
# word; it is installed beside the program).
#
#   say_word.sh WORD OUT.mp3
#       synthesises WORD with flite's voice (VOICE, default flite-rms), cuts,
#       levels and encodes it to OUT.mp3; prints "<seconds><TAB><phones>":
#       how long the synthesizer made the word's phones, and the phones.
#   say_word.sh --shape RAW.wav START END OUT.mp3
#       the same cutting, levelling and encoding for a recording made by
#       another synthesizer, whose word sounds from START to END seconds;
#       prints "<seconds>".
#
# OUT.mp3 is first written under a temporary name and then moved into place,
# so a cancelled or failed run leaves no half-made file. Exit status 1, with
# the reason on stderr, when the word could not be made; 3 when a tool is
# missing (the message names the Debian package).
#
# Needs the Debian packages flite, sox and lame.

set -euo pipefail

# Output format: mono 22.05 kHz, constant 64 kbit/s MP3.
readonly RATE=22050
readonly LAME_OPTS=(--quiet -b 64 -m m)
# Loudness: every word, once its silence is trimmed, is scaled to an RMS
# level of TARGET_RMS dBFS, unless that would push a sample above PEAK_LIMIT
# dBFS (then it stays a little quieter).
readonly TARGET_RMS=-17
readonly PEAK_LIMIT=-1
# Each word is cut out of the synthesizer's output from LEAD_MARGIN before
# its first sound, as the synthesizer's own timing reports it, to the end of
# the synthesizer's closing pause, at most TAIL_MARGIN after its last sound.
# Nothing of the word is cut: a level threshold would clip the very soft
# endings (the release of a final t or k is some 55 dB below the vowels),
# and a margin shorter than the synthesizer's pause would clip a final s.
# A short fade at both ends (FADE_IN, and FADE_OUT or the closing pause if
# that is shorter) lies over the pauses, and END_SILENCE of true silence
# follows, so every file starts and ends in silence.
readonly LEAD_MARGIN=0.05
readonly TAIL_MARGIN=0.15
readonly FADE_IN=0.01
readonly FADE_OUT=0.04
readonly END_SILENCE=0.02
readonly MIN_SECONDS=0.15
readonly MAX_SECONDS=2.5
# The voice (flite-rms, flite-slt, flite-kal16, flite-awb) and STRETCH, how
# much slower one-syllable words are said (1 = as the voice says them).
VOICE=${VOICE:-flite-rms}
STRETCH=${STRETCH:-1.25}

die() { echo "say_word: $*" >&2; exit 1; }
need() { # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || { echo "say_word: '$1' not found; install the Debian package $2" >&2; exit 3; }
}
need sox sox
need soxi sox
need lame lame

work=$(mktemp -d)
trap 'rm -rf "$work" "${out:-/nonexistent}.part"' EXIT
# Stopped from outside (a cancelled import): clean up as on any exit.
trap 'exit 143' TERM INT

# Words said on their own take their full (citation) form where the lexicon
# would reduce them or read them in another sense: "a" as /eɪ/, "the" /ðʌ/,
# "to" /tuː/; the verbs read, live, close and use as in the lessons, not as
# past tense, adjective or noun. Given as phones (stress 1 on the vowel).
declare -A CITATION=(
    [a]="ey1" [the]="dh ah1" [to]="t uw1" [read]="r iy1 d"
    [live]="l ih1 v" [close]="k l ow1 z" [use]="y uw1 z"
)

# shape RAW START END OUT: cut from a little before the first sound to the
# end of the synthesizer's own closing pause, level, fade, encode. Prints how
# long the phones last (after any speeding up).
shape() {
    local raw=$1 span_start=$2 span_end=$3
    out=$4
    local from to fade_out phones_s peak rms gain body tempo fit
    read -r from to fade_out phones_s < <(awk -v s="$span_start" -v e="$span_end" \
        -v n="$(soxi -D "$raw")" -v a=$LEAD_MARGIN -v b=$TAIL_MARGIN -v f=$FADE_OUT \
        'BEGIN { d = e - s; s -= a; t = e + b; if (s < 0) s = 0; if (t > n) t = n
                 fo = t - e; if (fo > f) fo = f; if (fo < 0.01) fo = 0.01
                 printf "%.3f %.3f %.3f %.3f\n", int(s * 1000) / 1000, int(t * 1000) / 1000, fo, d }')
    # Mono, resampled, cut to the spoken part. The synthesizer's output can
    # touch full scale, so 6 dB of headroom go in first to keep the
    # resampler from clipping; the level is set afresh below.
    sox -R "$raw" -e floating-point -b 32 "$work/trim.wav" trim "$from" "=$to" remix - gain -6 rate $RATE
    read -r peak rms < <(sox "$work/trim.wav" -n stats 2>&1 |
        awk '/^Pk lev dB/ { p = $4 } /^RMS lev dB/ { r = $4 } END { print p, r }')
    gain=$(awk -v p="$peak" -v r="$rms" -v t=$TARGET_RMS -v l=$PEAK_LIMIT \
        'BEGIN { g = t - r; if (p + g > l) g = l - p; printf "%.2f", g }')
    body=$(soxi -D "$work/trim.wav")
    fit=()
    tempo=1
    if awk -v d="$body" -v m=$MAX_SECONDS 'BEGIN { exit !(d > m - 0.05) }'; then
        # Too long for the screens' pace: speak it a little faster.
        tempo=$(awk -v d="$body" -v m=$MAX_SECONDS 'BEGIN { printf "%.3f", d / (m - 0.1) }')
        fit=(tempo -s "$tempo")
    fi
    # A short fade at both ends, laid over the synthesizer's pauses, then a
    # little true silence after the end.
    sox -R "$work/trim.wav" -b 16 "$work/final.wav" gain "$gain" \
        fade q $FADE_IN 0 "$fade_out" pad 0 $END_SILENCE "${fit[@]}"
    if awk -v d="$(soxi -D "$work/final.wav")" -v m=$MIN_SECONDS 'BEGIN { exit !(d < m) }'; then
        sox -R "$work/final.wav" "$work/padded.wav" pad 0 $MIN_SECONDS
        sox -R "$work/padded.wav" "$work/final.wav" trim 0 $MIN_SECONDS
    fi
    lame "${LAME_OPTS[@]}" "$work/final.wav" "$out.part"
    mv -f "$out.part" "$out"
    awk -v d="$phones_s" -v t="$tempo" 'BEGIN { printf "%.3f", d / t }'
}

if [[ ${1:-} == --shape ]]; then
    (( $# == 5 )) || die "usage: say_word.sh --shape RAW.wav START END OUT.mp3"
    shape "$2" "$3" "$4" "$5"
    echo
    exit 0
fi

(( $# == 2 )) || die "usage: say_word.sh WORD OUT.mp3"
word=$1 out=$2
[[ -n $word ]] || die "no word given"
[[ $VOICE == flite-* ]] || die "say_word makes flite voices only (VOICE=$VOICE)"
need flite flite
voice=${VOICE#flite-}

# One flite run, from the phone timing flite prints ("pau:0.210 ch:0.312
# ...", the end time of each phone); a one-syllable word is made again
# STRETCH times slower.
if [[ -n ${CITATION[$word]:-} ]]; then
    input=(-p "pau ${CITATION[$word]} pau")
else
    input=(-t "$word")
fi
timing=$(flite -voice "$voice" -psdur "${input[@]}" -o "$work/raw.wav")
vowels=$(tr ' ' '\n' <<<"$timing" | grep -cE '^(aa|ae|ah|ao|aw|ax|ay|eh|er|ey|ih|iy|ow|oy|uh|uw)[0-9]?:' || true)
if [[ $vowels == 1 ]] && awk -v s="$STRETCH" 'BEGIN { exit !(s > 1) }'; then
    timing=$(flite -voice "$voice" --setf duration_stretch="$STRETCH" -psdur "${input[@]}" -o "$work/raw.wav")
fi
read -r span_start span_end phones < <(tr ' ' '\n' <<<"$timing" | awk -F: '
    NF == 2 { if ($1 != "pau") { if (start == "") start = prev; end = $2; phones = phones " " $1 } prev = $2 }
    END { print start, end phones }')
[[ -s $work/raw.wav && -n ${span_end:-} ]] || die "the synthesizer made no sound for '$word'"
seconds=$(shape "$work/raw.wav" "$span_start" "$span_end" "$out")
printf '%s\t%s\n' "$seconds" "${phones# }"
