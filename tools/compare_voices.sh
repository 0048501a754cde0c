#!/usr/bin/env bash
# compare_voices.sh — makes every word with each candidate voice and scores it.
#
#   tools/compare_voices.sh [OUT_DIR [CANDIDATE ...]]
#
# A candidate is VOICE:STRETCH (see tools/make_sounds.sh). Each is made into
# OUT_DIR/<candidate>/ (default /tmp/voices) from data/lessons, then scored
# by tools/score_sounds.py among the words of each lesson; the scorer's
# report goes to OUT_DIR/<candidate>.score and its summary line is printed.
# With ALL_WORDS=1 in the environment each is also scored among all words
# (OUT_DIR/<candidate>.all; this takes several times longer).
# Needs, besides make_sounds.sh's packages, flite, festvox-kallpc16k,
# pocketsphinx-en-us and python3-pocketsphinx.

set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-/tmp/voices}
shift || true
candidates=("$@")
(( ${#candidates[@]} > 0 )) || candidates=(
    slt-hts:1 slt-hts:1.25 flite-slt:1 flite-slt:1.25 flite-kal16:1.25 flite-rms:1.25 kal:1.25)
mkdir -p "$out"
for c in "${candidates[@]}"; do
    dir=$out/${c/:/-}
    rm -rf "$dir"
    VOICE=${c%%:*} STRETCH=${c#*:} "$repo_root/tools/make_sounds.sh" "$repo_root/data/lessons" "$dir" >"$dir.log"
    "$repo_root/tools/score_sounds.py" "$repo_root/data/lessons" "$dir" >"$dir.score"
    printf '%-18s %s\n' "$c" "$(tail -n 1 "$dir.score")"
    if [[ ${ALL_WORDS:-0} == 1 ]]; then
        "$repo_root/tools/score_sounds.py" --all-words "$repo_root/data/lessons" "$dir" >"$dir.all"
        printf '%-18s among all words: %s\n' "$c" "$(tail -n 1 "$dir.all")"
    fi
done
