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
# would reduce them or read them in another sense: "a" as /eɪ/, "the" /ðʌ/,
# "to" /tuː/; the verbs read, live, close and use as in the lessons, not as
# past tense, adjective or noun. Given here as phones for flite (stress 1 on
# the vowel); festival takes the same forms as lexicon entries below.
declare -A CITATION=(
    [a]="ey1" [the]="dh ah1" [to]="t uw1" [read]="r iy1 d"
    [live]="l ih1 v" [close]="k l ow1 z" [use]="y uw1 z"
)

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

# synth_flite VOICE: the same files for flite's voice VOICE, one run per
# word, from the phone timing flite prints ("pau:0.210 ch:0.312 ...", the end
# time of each phone).
synth_flite() {
    local voice=$1 i word input timing vowels
    : >"$work/spans.txt"
    for i in "${!todo[@]}"; do
        word=${todo[$i]}
        if [[ -n ${CITATION[$word]:-} ]]; then
            input=(-p "pau ${CITATION[$word]} pau")
        else
            input=(-t "$word")
        fi
        timing=$(flite -voice "$voice" -psdur "${input[@]}" -o "$work/w$i.wav")
        vowels=$(tr ' ' '\n' <<<"$timing" | grep -cE '^(aa|ae|ah|ao|aw|ax|ay|eh|er|ey|ih|iy|ow|oy|uh|uw)[0-9]?:' || true)
        if [[ $vowels == 1 ]] && awk -v s="$STRETCH" 'BEGIN { exit !(s > 1) }'; then
            timing=$(flite -voice "$voice" --setf duration_stretch="$STRETCH" -psdur "${input[@]}" -o "$work/w$i.wav")
        fi
        tr ' ' '\n' <<<"$timing" | awk -v i="$i" -F: '
            NF == 2 { if ($1 != "pau") { if (start == "") start = prev; end = $2; phones = phones " " $1 } prev = $2 }
            END { print i, start, end phones }' >>"$work/spans.txt"
    done
}

if (( ${#todo[@]} > 0 )); then
    echo "synthesising ${#todo[@]} word(s) with the voice $VOICE..."
    case $VOICE in
        slt-hts) need festival festival; synth_festival voice_cmu_us_slt_arctic_hts hts ;;
        kal) need festival festival; synth_festival voice_kal_diphone diphone ;;
        ked) need festival festival; synth_festival voice_ked_diphone diphone ;;
        flite-*) need flite flite; synth_flite "${VOICE#flite-}" ;;
        *) die "unknown voice '$VOICE'" ;;
    esac

    declare -A span_start span_end span_phones
    while read -r i start end phones; do
        span_start[$i]=$start
        span_end[$i]=$end
        span_phones[$i]=$phones
    done <"$work/spans.txt"

    # The timing table: every word's phones and how long the synthesizer
    # made them, rows of words made now replacing their old ones.
    declare -A timing_row
    if [[ -e $timing_file ]]; then
        while IFS=$'\t' read -r w rest; do
            [[ $w == "#"* || -z $w ]] || timing_row[$w]=$rest
        done <"$timing_file"
    fi

    for i in "${!todo[@]}"; do
        word=${todo[$i]}
        raw=$work/w$i.wav
        [[ -s $raw && ${span_end[$i]:-nil} != nil && -n ${span_end[$i]:-} ]] ||
            die "the synthesizer made no sound for '$word'"
        # Cut from a little before the first sound to the end of the
        # synthesizer's own closing pause (at most TAIL_MARGIN after the
        # last sound): nothing of the word is cut.
        read -r from to fade_out phones_s < <(awk -v s="${span_start[$i]}" -v e="${span_end[$i]}" \
            -v n="$(soxi -D "$raw")" -v a=$LEAD_MARGIN -v b=$TAIL_MARGIN -v f=$FADE_OUT \
            'BEGIN { d = e - s; s -= a; t = e + b; if (s < 0) s = 0; if (t > n) t = n
                     fo = t - e; if (fo > f) fo = f; if (fo < 0.01) fo = 0.01
                     printf "%.3f %.3f %.3f %.3f\n", int(s * 1000) / 1000, int(t * 1000) / 1000, fo, d }')
        # Mono, resampled, cut to the spoken part. The synthesizer's output
        # can touch full scale, so 6 dB of headroom go in first to keep the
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
        # A short fade at both ends, laid over the synthesizer's pauses, then
        # a little true silence after the end.
        sox -R "$work/trim.wav" -b 16 "$work/final.wav" gain "$gain" \
            fade q $FADE_IN 0 "$fade_out" pad 0 $END_SILENCE "${fit[@]}"
        if awk -v d="$(soxi -D "$work/final.wav")" -v m=$MIN_SECONDS 'BEGIN { exit !(d < m) }'; then
            sox -R "$work/final.wav" "$work/padded.wav" pad 0 $MIN_SECONDS
            sox -R "$work/padded.wav" "$work/final.wav" trim 0 $MIN_SECONDS
        fi
        encode "$work/final.wav" "$sound_dir/$word.mp3"
        timing_row[$word]=$(awk -v d="$phones_s" -v t="$tempo" 'BEGIN { printf "%.3f", d / t }')$'\t'$VOICE$'\t'${span_phones[$i]}
    done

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
