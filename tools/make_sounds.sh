#!/usr/bin/env bash
# make_sounds.sh — builds the sound files the drill screens play.
#
#   tools/make_sounds.sh [LESSON_DIR [SOUND_DIR]]
#
# LESSON_DIR (default data/lessons) holds the word lists N*.txt: UTF-8,
# one "meaning<TAB>spelling" per line. For every distinct spelling the script
# makes SOUND_DIR/<spelling>.mp3 (default data/MDA), named after the exact
# spelling — case, blanks, apostrophes and hyphens kept — because the program
# opens "<sound folder><spelling>.mp3". It also makes the two answer cues
# OK.mp3 (right) and no.mp3 (wrong), and the test fixture
# tests/fixtures/tone.mp3, and records in tools/word_timing.tsv how long
# the synthesizer made each word's phones (the media checks read it).
#
# Only missing files are made, so a re-run after adding words to a lesson
# makes just the new ones. Each file is first written under a temporary name
# and then moved into place, so an interrupted run leaves no half-made file.
# To remake a word, delete its MP3 and run the script again.
#
# At the end every expected file is measured (count, size, shortest and
# longest duration, peak level); the script exits with status 1 if one is
# missing, silent, or shorter than 0.15 s or longer than 2.5 s.
#
# Needs the Debian packages flite (the voice used), sox, libsox-fmt-mp3 (for
# measuring the MP3s) and lame; festival and festvox-us-slt-hts (or
# festvox-kallpc16k) only for trying those voices.

set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
lesson_dir=${1:-$repo_root/data/lessons}
sound_dir=${2:-$repo_root/data/MDA}
fixture=$repo_root/tests/fixtures/tone.mp3
# The synthesizer's timing of each word (the media checks read it); for
# other folders it is written beside the sound folder's files.
if [[ $sound_dir -ef $repo_root/data/MDA ]]; then
    timing_file=$repo_root/tools/word_timing.tsv
else
    timing_file=$sound_dir/word_timing.tsv
fi

# Output format: mono 22.05 kHz, constant 64 kbit/s MP3.
readonly RATE=22050
readonly LAME_OPTS=(--quiet -b 64 -m m)
# How a word is cut, levelled and encoded is tools/say_word.sh's, the one
# per-word step, shared with the program's own lists.
say_word=$repo_root/tools/say_word.sh
# The voice (see the media notes, tools/README.md, for how it was chosen):
#   slt-hts     festival, festvox-us-slt-hts       kal, ked  festival diphone voices
#   flite-slt   flite's slt (same speaker)         flite-kal16, flite-awb, flite-rms
# and STRETCH, how much slower one-syllable words are said (1 = as the
# voice says them). Both may be given in the environment for a trial.
VOICE=${VOICE:-flite-rms}
STRETCH=${STRETCH:-1.25}
readonly MIN_SECONDS=0.15
readonly MAX_SECONDS=2.5
# A file whose peak stays below this linear amplitude counts as silent.
readonly SILENT_BELOW=0.05

die() { echo "make_sounds: $*" >&2; exit 1; }

need() { # need COMMAND PACKAGE
    command -v "$1" >/dev/null 2>&1 || die "'$1' not found; install the Debian package $2"
}
need sox sox
need soxi sox
need lame lame

[[ -d $lesson_dir ]] || die "no lesson folder $lesson_dir"
shopt -s nullglob
lesson_files=("$lesson_dir"/N*.txt)
shopt -u nullglob
(( ${#lesson_files[@]} > 0 )) || die "no lesson files N*.txt in $lesson_dir"
mkdir -p "$sound_dir"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- the word list ---------------------------------------------------------

# Second column of every line, CR (from CR LF files) removed, empty ones
# dropped, each spelling once.
mapfile -t spellings < <(
    awk -F'\t' 'NF >= 2 { sub(/\r$/, "", $2); if ($2 != "") print $2 }' "${lesson_files[@]}" |
        LC_ALL=C sort -u
)
(( ${#spellings[@]} > 0 )) || die "the lesson files hold no spellings"

# The cue files take the names OK.mp3 and no.mp3. A lesson word spelt the
# same way ("no") shares that file: the program opens the same path for the
# word and for the cue, and the cue wins.
is_cue_name() { [[ $1 == OK || $1 == no ]]; }

# A spelling becomes a file name as it is; refuse the few that cannot.
usable_name() { [[ $1 != */* && $1 != .* && $1 != *$'\t'* ]]; }

todo=()
for word in "${spellings[@]}"; do
    if is_cue_name "$word"; then
        echo "note: '$word' shares its file with the answer cue $word.mp3; no separate recording made"
        continue
    fi
    usable_name "$word" || die "spelling '$word' cannot be used as a file name"
    [[ -e $sound_dir/$word.mp3 ]] || todo+=("$word")
done

# --- answer cues and fixture -------------------------------------------------

encode() { # encode WAV MP3: encode to a temporary name, then move into place
    lame "${LAME_OPTS[@]}" "$1" "$2.part"
    mv -f "$2.part" "$2"
}

# Right answer: two soft bell notes rising a fifth (A5, then E6), each a
# sine with a quieter octave partial and a decaying tail; about 0.33 s.
# Sines sound louder than speech at the same peak, so the chime's peak is
# set lower than the words' to sound about as loud.
make_ok_cue() {
    local out=$1
    sox -R -n -r $RATE -c 1 "$work/ok1.wav" synth 0.14 sine 880 synth 0.14 sine mix 1760 \
        gain -10 fade q 0.004 0.14 0.11
    sox -R -n -r $RATE -c 1 "$work/ok2.wav" synth 0.23 sine 1318.5 synth 0.23 sine mix 2637 \
        gain -10 fade q 0.004 0.23 0.19 pad 0.1
    sox -R -m "$work/ok1.wav" "$work/ok2.wav" "$work/ok.wav" gain -n -6
    encode "$work/ok.wav" "$out"
}

# Wrong answer: a low, slightly beating buzz (two square waves a few hertz
# apart), softened by a low-pass filter; 0.4 s. Its peak is kept low for
# the same reason as the chime's: a square wave is loud for its peak.
make_no_cue() {
    local out=$1
    sox -R -n -r $RATE -c 1 "$work/no.wav" synth 0.4 square 110 synth 0.4 square mix 116 \
        gain -10 lowpass 900 gain -n -12 fade q 0.01 0.4 0.06
    encode "$work/no.wav" "$out"
}

# Test fixture: 0.3 s of a 440 Hz sine.
make_tone() {
    local out=$1
    sox -R -n -r $RATE -c 1 "$work/tone.wav" synth 0.3 sine 440 gain -3 fade q 0.005 0.3 0.005
    encode "$work/tone.wav" "$out"
}

[[ -e $sound_dir/OK.mp3 ]] || { make_ok_cue "$sound_dir/OK.mp3"; echo "made OK.mp3"; }
[[ -e $sound_dir/no.mp3 ]] || { make_no_cue "$sound_dir/no.mp3"; echo "made no.mp3"; }
if [[ ! -e $fixture ]]; then
    mkdir -p "$(dirname "$fixture")"
    make_tone "$fixture"
    echo "made ${fixture#"$repo_root"/}"
fi

# --- word recordings ---------------------------------------------------------

# Words said on their own take their full (citation) form where the lexicon
# would reduce them or read them in another sense (see tools/say_word.sh,
# which gives them to flite as phones); festival takes the same forms as
# lexicon entries below.

# synth_festival VOICE_FUNCTION KIND: one festival run for all words in
# todo[]. Saves $work/w<i>.wav per word and writes to $work/spans.txt, per
# word, "<i> <start> <end> <phone> ...": the times in seconds at which its
# first sound starts and its last sound ends by the synthesizer's own timing
# (everything outside is its pause), then its phones. A one-syllable word is
# synthesised again STRETCH times slower. KIND is hts (the engine's speed
# rate sets the pace) or diphone (the duration stretch does).
synth_festival() {
    local voice_fn=$1 kind=$2 scm=$work/words.scm
    {
        echo "($voice_fn)"
        echo "(set! stretch $STRETCH)"
        echo "(set! speed_kind '$kind)"
        cat <<'SCHEME'
(set! base_hts_params (if (boundp 'hts_engine_params) hts_engine_params nil))
(define (set_speed s)
  (if (equal? speed_kind 'hts)
      (set! hts_engine_params (append base_hts_params (list (list "-r" (/ 1.0 s)))))
      (Parameter.set 'Duration_Stretch s)))
(define (synth_word make)
  (set_speed 1.0)
  (let ((utt (utt.synth (make))))
    (if (and (> stretch 1.0) (equal? 1 (length (utt.relation.items utt 'Syllable))))
        (begin (set_speed stretch) (set! utt (utt.synth (make))) (set_speed 1.0)))
    utt))
(define (speech_span utt)
  (let ((first nil) (last nil))
    (mapcar
     (lambda (seg)
       (if (not (string-equal "pau" (item.name seg)))
           (begin
             (if (not first) (set! first (item.feat seg "segment_start")))
             (set! last (item.feat seg "end")))))
     (utt.relation.items utt 'Segment))
    (list first last)))
(define (say index make wavfile spans)
  (let ((utt (synth_word make)))
    (let ((span (speech_span utt)))
      (utt.save.wave utt wavfile 'riff)
      (format spans "%d %s %s" index (car span) (cadr span))
      (mapcar (lambda (seg)
                (if (not (string-equal "pau" (item.name seg))) (format spans " %s" (item.name seg))))
              (utt.relation.items utt 'Segment))
      (format spans "\n"))))
SCHEME
        # The citation forms as lexicon entries; a part of speech of nil
        # matches any, except where the tagger's own label must be given to
        # win over the built-in entry ("to" is tagged to, "read" carries the
        # homograph label red).
        cat <<'SCHEME'
(lex.add.entry '("a"     nil (((ey) 1))))
(lex.add.entry '("the"   nil (((dh ah) 1))))
(lex.add.entry '("to"    to  (((t uw) 1))))
(lex.add.entry '("read"  red (((r iy d) 1))))
(lex.add.entry '("live"  nil (((l ih v) 1))))
(lex.add.entry '("close" nil (((k l ow z) 1))))
(lex.add.entry '("use"   nil (((y uw z) 1))))
SCHEME
        printf '(set! spans (fopen "%s/spans.txt" "w"))\n' "$work"
        local i text
        for i in "${!todo[@]}"; do
            text=${todo[$i]//\\/\\\\}
            text=${text//\"/\\\"}
            printf '(say %d (lambda () (Utterance Text "%s")) "%s/w%d.wav" spans)\n' \
                "$i" "$text" "$work" "$i"
        done
        echo '(fclose spans)'
    } >"$scm"
    festival -b "$scm" || die "festival failed"
}

if (( ${#todo[@]} > 0 )); then
    echo "synthesising ${#todo[@]} word(s) with the voice $VOICE..."

    # The timing table: every word's phones and how long the synthesizer
    # made them, rows of words made now replacing their old ones.
    declare -A timing_row
    if [[ -e $timing_file ]]; then
        while IFS=$'\t' read -r w rest; do
            [[ $w == "#"* || -z $w ]] || timing_row[$w]=$rest
        done <"$timing_file"
    fi

    case $VOICE in
        flite-*)
            need flite flite
            # One word at a time through the per-word step.
            for word in "${todo[@]}"; do
                row=$(VOICE=$VOICE STRETCH=$STRETCH "$say_word" "$word" "$sound_dir/$word.mp3") ||
                    die "the synthesizer made no sound for '$word'"
                timing_row[$word]=${row%%$'\t'*}$'\t'$VOICE$'\t'${row#*$'\t'}
            done
            ;;
        slt-hts|kal|ked)
            need festival festival
            case $VOICE in
                slt-hts) synth_festival voice_cmu_us_slt_arctic_hts hts ;;
                kal) synth_festival voice_kal_diphone diphone ;;
                ked) synth_festival voice_ked_diphone diphone ;;
            esac
            declare -A span_start span_end span_phones
            while read -r i start end phones; do
                span_start[$i]=$start
                span_end[$i]=$end
                span_phones[$i]=$phones
            done <"$work/spans.txt"
            for i in "${!todo[@]}"; do
                word=${todo[$i]}
                raw=$work/w$i.wav
                [[ -s $raw && ${span_end[$i]:-nil} != nil && -n ${span_end[$i]:-} ]] ||
                    die "the synthesizer made no sound for '$word'"
                seconds=$("$say_word" --shape "$raw" "${span_start[$i]}" "${span_end[$i]}" "$sound_dir/$word.mp3")
                timing_row[$word]=$seconds$'\t'$VOICE$'\t'${span_phones[$i]}
            done
            ;;
        *) die "unknown voice '$VOICE'" ;;
    esac

    {
        echo "# spelling<TAB>seconds<TAB>voice<TAB>phones — made by tools/make_sounds.sh:"
        echo "# how long the synthesizer's phones of each word last, from its first"
        echo "# sound to its last (after any speeding up to fit the longest length)."
        for w in "${!timing_row[@]}"; do printf '%s\t%s\n' "$w" "${timing_row[$w]}"; done | LC_ALL=C sort
    } >"$timing_file.part"
    mv -f "$timing_file.part" "$timing_file"
    echo "made ${#todo[@]} word file(s)"
else
    echo "all word files present"
fi

# --- measurements ------------------------------------------------------------

expected=("$sound_dir/OK.mp3" "$sound_dir/no.mp3")
for word in "${spellings[@]}"; do
    is_cue_name "$word" || expected+=("$sound_dir/$word.mp3")
done

problems=0
count=0
bytes=0
min_d=999 max_d=0 min_file= max_file=
min_peak=999 min_peak_file=
for f in "${expected[@]}"; do
    if [[ ! -s $f ]]; then
        echo "MISSING $f"
        problems=$((problems + 1))
        continue
    fi
    count=$((count + 1))
    bytes=$((bytes + $(stat -c %s "$f")))
    d=$(soxi -D "$f")
    peak=$(sox "$f" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
    name=$(basename "$f")
    if awk -v d="$d" -v lo=$MIN_SECONDS -v hi=$MAX_SECONDS 'BEGIN { exit !(d < lo - 0.001 || d > hi) }'; then
        echo "BAD LENGTH $name: $d s"
        problems=$((problems + 1))
    fi
    if awk -v p="$peak" -v s=$SILENT_BELOW 'BEGIN { exit !(p < s) }'; then
        echo "SILENT $name: peak $peak"
        problems=$((problems + 1))
    fi
    if awk -v a="$d" -v b="$min_d" 'BEGIN { exit !(a < b) }'; then min_d=$d min_file=$name; fi
    if awk -v a="$d" -v b="$max_d" 'BEGIN { exit !(a > b) }'; then max_d=$d max_file=$name; fi
    if awk -v a="$peak" -v b="$min_peak" 'BEGIN { exit !(a < b) }'; then min_peak=$peak min_peak_file=$name; fi
done

echo "files: $count of ${#expected[@]} expected, $((bytes / 1024)) KiB in total"
echo "duration: shortest $min_d s ($min_file), longest $max_d s ($max_file)"
echo "peak amplitude: lowest $min_peak ($min_peak_file)"
if (( problems > 0 )); then
    echo "$problems problem(s) found" >&2
    exit 1
fi
