#!/usr/bin/env python3
"""The learner's road through the real program: menu, each exercise mode on
a small lesson run to its natural end, back to the menu, and out; then real
sound through SDL's disk driver, and the faults a learner can cause.

    acceptance.py BUILD_DIR [SCENARIO ...]

BUILD_DIR holds the built wordmill, wordmill-lesson and MDA/. Needs an X
server in DISPLAY and an accessibility bus (see run.sh). Prints one line per
scenario and closes with "N passed, N failed". The roads' folders are
removed at the end unless WORDMILL_KEEP_ROADS is set.
"""

import csv
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

from learner import Failure, Program, copy_program, wait_until
import sounds
import pyatspi

CR = "\n"  # message boxes show the CR line breaks as lines

# Small lessons: each word has a recording among the build's MP3s.
LESSONS = {
    "N1": [("犬", "dog"), ("ねこ", "cat"), ("本", "book")],
    "N2": [("卵", "egg"), ("私は", "I")],
}
SOUNDS = ["dog.mp3", "cat.mp3", "book.mp3", "egg.mp3", "I.mp3", "OK.mp3", "no.mp3"]

MODE = {
    "practice": "単語の練習",
    "test": "単語のテスト",
    "flash": "フラッシュカード",
    "quiz": "虫\u3000食\u3000い",
    "game": "間違い探し",
}
LESSON_OPTION = {"N1": "曜日、月、季節 (30)", "N2": "方位、時間を表す語 (38)"}


def verdict(score):
    line = f"あなたは＜＜＜＜  {score} 点"
    if score < 79:
        return f"{line} ＞＞＞＞です{CR}{CR}＊＊＊ もう一度練習して下さい。 ＊＊＊"
    return (f"{line} ＞＞＞＞点です{CR}{CR}＊＊＊＊＊＊＊ 合格です ＊＊＊＊＊＊＊{CR}{CR}"
            " §§§§  次は単語のテストです §§§§  ")


MENU_MARK = ("check box", "フラッシュカード")


class Road:
    """A program started from a fresh copy, with helpers for the menu."""

    def __init__(self, build_dir, workdir, env=None, sounds_list=SOUNDS, lessons=LESSONS):
        self.folder = tempfile.mkdtemp(dir=workdir)
        copy_program(build_dir, self.folder, lessons, sounds_list)
        # The learner's record and settings go into folders of this copy's own.
        base_env = {"SDL_AUDIODRIVER": "dummy", "XDG_DATA_HOME": os.path.join(self.folder, "data-home"),
                    "XDG_CONFIG_HOME": os.path.join(self.folder, "config-home")}
        base_env.update(env or {})
        for name, value in list(base_env.items()):
            if value is None:
                base_env.pop(name)
                os.environ.pop(name, None)
        self.p = Program(self.folder, base_env)
        self.window = self.expect_screen("Wordmill", MENU_MARK)

    def expect_screen(self, caption, mark=None, timeout=15.0):
        """Waits for exactly one program window with this caption (and, when
        given, a showing control (role, name) that tells it from another
        screen of the same caption); gives it the keyboard."""
        def probe():
            windows = self.p.mapped_windows()
            if len(windows) != 1 or self.p.caption(windows[0]) != caption:
                return None
            if mark is not None:
                # The control must stand in that very window: a screen that
                # is going may still be mapped while the next one's controls
                # already show.
                size = self.p.window_size(windows[0])
                if not any(self.p.frame_size(acc) == size for acc in self.p.find_all(*mark)):
                    return None
            return windows[0]
        try:
            window = wait_until(f"the window {caption!r}", probe, timeout)
        except Failure:
            shown = [(w, self.p.caption(w)) for w in self.p.mapped_windows()]
            raise Failure(f"expected one window {caption!r} showing {mark}, mapped: {shown}")
        self.p.focus(window)
        self.window = window
        return window

    def expect_menu(self):
        return self.expect_screen("Wordmill", MENU_MARK)

    def open_mode(self, mode, lesson):
        self.p.click_named("check box", MODE[mode])
        self.p.click_named("push button", "start")
        self.p.click_named("check box", LESSON_OPTION[lesson])
        self.p.click_named("push button", "Start")

    def end_from_menu(self):
        """The menu's "終了(&E)": the program ends with status 0."""
        self.expect_menu()
        self.p.click_named("menu item", "終了(E)")
        expect_exit_status(self.p, 0)

    def close(self):
        self.p.kill()
        check_sanitizer_report(self.p.log_text())

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def expect_exit_status(p, expected, timeout=10.0):
    status = p.wait_exit(timeout)
    if status != expected:
        raise Failure(f"exit status {status}, expected {expected}")


def check_sanitizer_report(log):
    for marker in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
        if marker in log:
            raise Failure("the sanitizers reported a fault:\n" + log[-4000:])


def label_with(p, predicate, what, timeout=10.0):
    return wait_until(what, lambda: next((t for t in p.texts() if predicate(t)), None), timeout)


def expect_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}: expected {expected!r}, got {actual!r}")


def meaning_shown(p, words, what):
    """The (meaning, spelling) of the lesson word whose meaning is on show."""
    meanings = dict(words)
    shown = label_with(p, lambda t: t in meanings, what)
    return shown, meanings[shown]


# -- scenarios: each mode to its natural end -------------------------------

def is_masked_word(text):
    return "□" in text and all(c == "□" or ord(c) < 128 for c in text)


def unmasked(masked, spellings):
    """The spelling that the quiz shows as `masked`, and its hidden letter."""
    spelling = next(s for s in spellings if len(s) == len(masked)
                    and all(a == b or a == "□" for a, b in zip(masked, s)))
    return spelling, spelling[masked.index("□")]


def quiz_on(road, words, wrong_first=False):
    """Answers every question of a running quiz by reading the hidden slot:
    the first one wrong when asked, the others right. Returns the number of
    right answers."""
    p = road.p
    spellings = {s for _, s in words}
    right = 0
    for n in range(len(words)):
        masked = label_with(p, is_masked_word, f"question {n + 1}")
        spelling, hidden = unmasked(masked, spellings)
        if wrong_first and n == 0:
            p.key("z" if hidden.lower() != "z" else "y")
            label_with(p, lambda t: t == spelling, "the word shown after a wrong letter")
        else:
            p.key(hidden.lower())
            label_with(p, lambda t: t == "GOOD !!", "GOOD !! after the right letter")
            right += 1
        spellings.discard(spelling)
    return right


def start_timed(road, fastest, start="Ｓｔａｒｔ"):
    road.p.click_named("radio button", fastest)
    road.p.click_named("push button", start)


QUIZ_FASTEST = "\u3000高\u3000速（２秒）"
PRACTICE_MARK = ("label", "練習")
TEST_MARK = ("label", "答")
NEXT_WORD = (4440, 2052, 408, 408)  # the practice's right triangle, twips
TEST_DOOR = (4200, 3840, 615, 615)
# The part of the game's return button that lies over Start, twips: the
# button's left and top, its width, down to Start's bottom edge.
GAME_DOOR_OVER_START = (2880, 3960, 495, 960 + 2760 + 492 - 3960)
TEST_SPEAKER = (1200, 2160, 552, 396)


def scenario_quiz(build_dir, workdir):
    with Road(build_dir, workdir) as road:
        road.open_mode("quiz", "N2")
        road.expect_screen("Quiz")
        start_timed(road, QUIZ_FASTEST, "Start")
        right = quiz_on(road, LESSONS["N2"], wrong_first=True)
        expect_equal(road.p.dismiss_message(), verdict(right * 100 // 2), "the quiz verdict")
        road.end_from_menu()


def scenario_practice(build_dir, workdir):
    """Copy every word, step to the end, and go on into the quiz."""
    with Road(build_dir, workdir) as road:
        p = road.p
        words = LESSONS["N1"]
        road.open_mode("practice", "N1")
        road.expect_screen("Wordmill", PRACTICE_MARK)
        label_with(p, lambda t: t == "Ｌｅｓｓｏｎ １", "the lesson title")
        seen = []
        for n in range(1, len(words) + 1):
            label_with(p, lambda t: t == f" {n})", f"the number of word {n}")
            meaning, spelling = meaning_shown(p, words, f"the meaning of word {n}")
            label_with(p, lambda t: t == spelling, "the spelling to copy")
            p.type(spelling)
            # A right copy empties the box and shows the same word again.
            wait_until("the box emptied after a right copy", lambda: p.box_text(p.text_box()) == "")
            seen.append(spelling)
            p.click_twips(*NEXT_WORD)
        expect_equal(p.dismiss_message(), "これで単語の練習は終わりです。", "the end of the practice")
        road.expect_screen("Quiz")
        if sorted(seen) != sorted(s for _, s in words):
            raise Failure(f"the practice showed {seen}")
        start_timed(road, QUIZ_FASTEST, "Start")
        right = quiz_on(road, words)
        expect_equal(p.dismiss_message(), verdict(right * 100 // len(words)), "the quiz verdict")
        road.end_from_menu()


def scenario_test(build_dir, workdir):
    """The 7 key's hint, one wrong and two right answers, the score, the
    finished state, the door back to the menu."""
    with Road(build_dir, workdir) as road:
        p = road.p
        words = LESSONS["N1"]
        road.open_mode("test", "N1")
        road.expect_screen("Wordmill", TEST_MARK)
        p.type("7")
        expect_equal(p.dismiss_message(), " ' はShiftキーと７を同時に押してください！", "the hint for 7")
        road.expect_screen("Wordmill", TEST_MARK)
        expect_equal(p.box_text(p.text_box()), "", "the box after a refused 7")
        marks = []
        for n in range(1, len(words) + 1):
            label_with(p, lambda t: t == f" {n})", f"question {n}")
            meaning, spelling = meaning_shown(p, words, f"the meaning of question {n}")
            p.type("wrong" if n == 1 else spelling)
            p.key("Return")
            marks.append(("×  " if n == 1 else "〇  ") + spelling)
            label_with(p, lambda t: t == marks[-1], f"the result of question {n}")
        expect_equal(p.dismiss_message(), f"あなたの点数は {CR} 66 点です", "the score")
        p.find("push button", "もう一度練習する")
        if p.find_all("push button", "ＯＫ(Enter)"):
            raise Failure("the OK button is still there after the last answer")
        p.click_twips(*TEST_DOOR)
        road.end_from_menu()


def scenario_flash(build_dir, workdir):
    """Every card once at the fastest speed, then back to the menu by itself."""
    with Road(build_dir, workdir) as road:
        p = road.p
        words = LESSONS["N1"]
        road.open_mode("flash", "N1")
        road.expect_screen("フラッシュ")
        start_timed(road, "\u3000高\u3000速（2秒）")
        seen = set()

        def back_at_menu():
            seen.update(t for t in p.texts() if t in {s for _, s in words})
            windows = p.mapped_windows()
            return len(windows) == 1 and p.caption(windows[0]) == "Wordmill" and p.find_all(*MENU_MARK)
        wait_until("the menu after the last card", back_at_menu, timeout=20, interval=0.1)
        expect_equal(sorted(seen), sorted(s for _, s in words), "the cards shown")
        road.end_from_menu()


def letter_labels(p):
    """The showing one-character labels of the game's word, left to right."""
    from learner import extents
    labels = [a for a in p.find_all("label") if len(a.name) == 1 and ord(a.name) < 128]
    return sorted(labels, key=lambda a: extents(a)[0])


def planted_word(p, spellings):
    """The game's word on screen as (spelling, letter labels, index of the
    planted letter) when it is one of the spellings with one letter changed;
    None until then."""
    labels = letter_labels(p)
    shown = "".join(a.name for a in labels)
    for spelling in spellings:
        if len(spelling) == len(shown):
            diff = [i for i, (a, b) in enumerate(zip(shown, spelling)) if a != b]
            if len(diff) == 1:
                return spelling, labels, diff[0]
    return None


def game_on(road, words, wrong_first=False):
    """Clicks the planted letter of every word of a running game, the first
    word's neighbour instead when asked. Returns the number of right clicks."""
    p = road.p
    left = {s for _, s in words}
    right = 0
    for n in range(len(words)):
        try:
            spelling, labels, index = wait_until(f"word {n + 1} with its planted letter",
                                                 lambda: planted_word(p, left))
        except Failure:
            print("shown:", [a.name for a in p.find_all("label")], flush=True)
            raise
        if wrong_first and n == 0 and len(spelling) > 1:
            p.click(labels[(index + 1) % len(labels)])  # a wrong letter
            mark = "\u00D7"
        else:
            p.click(labels[index])
            right += 1
            mark = "\u3007"
        label_with(p, lambda t: t == spelling, "the answer shown after the click")
        label_with(p, lambda t: t == mark, f"the mark {mark} beside the answer")
        left.discard(spelling)
    return right


def scenario_game(build_dir, workdir):
    """Find the planted letter in every word, one word wrong on purpose."""
    with Road(build_dir, workdir) as road:
        words = LESSONS["N2"]
        road.open_mode("game", "N2")
        road.expect_screen("Wordmill", ("radio button", "  高\u3000速（３秒）"))
        # Start is pressed where the return button lies over its right end:
        # Start takes the click and the game begins.
        road.p.click_named("radio button", "  高\u3000速（３秒）")
        road.p.click_twips(*GAME_DOOR_OVER_START)
        right = game_on(road, words, wrong_first=True)
        expect_equal(road.p.dismiss_message(), verdict(right * 100 // len(words)), "the game's verdict")
        road.end_from_menu()


def scenario_sound(build_dir, workdir):
    """With SDL's disk driver, the word and the cues reach the output when
    they should: a sounding stretch begins at each question and each press."""
    raw = os.path.join(workdir, "sound.raw")
    with Road(build_dir, workdir, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}) as road:
        p = road.p
        moments = []  # (what, seconds into the output)

        def now():
            return os.path.getsize(raw) / (sounds.RATE * sounds.CHANNELS * 2)

        road.open_mode("quiz", "N2")
        road.expect_screen("Quiz")
        # Nothing sounds before the first question.
        quiet_until = now()
        start_timed(road, QUIZ_FASTEST, "Start")
        spellings = {s for _, s in LESSONS["N2"]}
        for n in range(2):
            masked = label_with(p, is_masked_word, f"question {n + 1}")
            moments.append((f"the word of question {n + 1}", now()))
            spelling, hidden = unmasked(masked, spellings)
            time.sleep(0.6)  # let the word be heard before the cue cuts it
            moments.append((f"the cue of question {n + 1}", now()))
            p.key(hidden.lower())
            label_with(p, lambda t: t == "GOOD !!", "GOOD !!")
            spellings.discard(spelling)
        road.p.dismiss_message()
        road.end_from_menu()
    stretches = sounds.sounding_stretches(raw)
    if any(a < quiet_until for a, _ in stretches):
        raise Failure(f"sound before the first question: {stretches}")
    for what, t in moments:
        if not any(t - 0.5 <= a <= t + 0.6 for a, _ in stretches):
            raise Failure(f"{what} at {t:.2f} s is not heard; sounding stretches: {stretches}")


def window_captioned(road, caption, timeout=30.0):
    """Waits for a mapped program window with this caption (among others) and
    gives it the keyboard."""
    def probe():
        for window in road.p.mapped_windows():
            if road.p.caption(window) == caption:
                return window
        return None
    try:
        window = wait_until(f"a window {caption!r}", probe, timeout)
    except Failure:
        shown = [road.p.caption(w) for w in road.p.mapped_windows()]
        raise Failure(f"no window {caption!r}; mapped: {shown}")
    road.p.focus(window)
    return window


def open_file_from_menu(road, menu, item, path):
    """A menu's item that opens a file dialog captioned as the item (without
    its "…"), the path typed into it and taken."""
    p = road.p
    p.click_named("menu item", menu)
    p.click_named("menu item", item)
    window_captioned(road, item.rstrip("…"))
    p.type(path)
    p.key("Return")


def scenario_own_list(build_dir, workdir):
    """A teacher's list taken in through the real file dialog and the
    preview, its new word recorded by the per-word step; the word test
    played on it from the 単語リスト menu; the new word and "no" heard from the
    list's own recordings through SDL's disk driver."""
    raw = os.path.join(workdir, "own-list.raw")
    data = tempfile.mkdtemp(dir=workdir)
    words = [("犬", "dog"), ("いいえ", "no"), ("ちょうちん", "lantern")]
    listfile = os.path.join(workdir, "unit5.csv")
    with open(listfile, "w", encoding="utf-8-sig", newline="") as f:
        f.write("英語,日本語\r\n" + "".join(f"{s},{m}\r\n" for m, s in words))
    env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw, "XDG_DATA_HOME": data}
    with Road(build_dir, workdir, env=env) as road:
        p = road.p
        p.click_named("check box", MODE["test"])
        open_file_from_menu(road, "単語リスト(L)", "単語リストを読み込む…", listfile)
        window_captioned(road, "単語リストの読み込み")
        p.key("Return")  # 取り込む, the default button
        recordings = os.path.join(data, "Wordmill", "lists", "L1")
        wait_until("the recordings of lantern and no",
                   lambda: all(os.path.exists(os.path.join(recordings, f"{s}.mp3")) for s in ("lantern", "no"))
                   and os.path.exists(os.path.join(data, "Wordmill", "lists", "L1.dat")), 120.0)
        # The menu says the list is ready, in a box of the program's name.
        ready = p.dismiss_message()
        if "単語リスト「unit5」を取り込みました。" not in ready:
            raise Failure(f"the message after taking the list in reads {ready!r}")
        road.expect_menu()
        p.click_named("menu item", "単語リスト(L)")
        # A stored list is a checkable item: the chosen one is checked.
        wait_until("the list in the menu", lambda: any(
            p.find_all(role, "unit5 (3)") for role in ("radio menu item", "check menu item", "menu item")))
        role = next(r for r in ("radio menu item", "check menu item", "menu item") if p.find_all(r, "unit5 (3)"))
        p.click_named(role, "unit5 (3)")
        road.expect_screen("Wordmill", TEST_MARK)
        label_with(p, lambda t: t == "unit5", "the list's title")
        heard = []
        for n in range(1, len(words) + 1):
            label_with(p, lambda t: t == f" {n})", f"question {n}")
            meaning, spelling = meaning_shown(p, words, f"the meaning of question {n}")
            if spelling in ("lantern", "no"):
                time.sleep(0.8)  # let the last answer's cue end first
                start = os.path.getsize(raw) / (sounds.RATE * sounds.CHANNELS * 2)
                p.click_twips(*TEST_SPEAKER)
                time.sleep(1.2)
                heard.append((spelling, start))
            p.type(spelling)
            p.key("Return")
            label_with(p, lambda t: t == "〇  " + spelling, f"the result of question {n}")
        expect_equal(p.dismiss_message(), f"あなたの点数は {CR} 100 点です", "the score")
        # Read before the door releases the player: the disk driver starts
        # its file afresh when the device opens again.
        stretches = sounds.sounding_stretches(raw)
        for spelling, t in heard:
            if not any(t - 0.2 <= a <= t + 0.8 for a, _ in stretches):
                raise Failure(f"the list's recording of {spelling!r} at {t:.2f} s is not heard; {stretches}")
        p.click_twips(*TEST_DOOR)
        road.end_from_menu()


def scenario_listen(build_dir, workdir):
    """The word test by ear through SDL's disk driver: 聞き取り checked on the
    menu bar, the meaning hidden, the word heard before the first key, three
    replays with F5 each heard, a fourth refused on screen and unheard, the
    answered word's meaning and spelling shown, the next word heard after
    the cue, the score box."""
    raw = os.path.join(workdir, "listen.raw")
    words = LESSONS["N2"]
    with Road(build_dir, workdir, env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}) as road:
        p = road.p

        def now():
            return os.path.getsize(raw) / (sounds.RATE * sounds.CHANNELS * 2)

        def heard_after(t, what, timeout=10.0):
            """Waits until the driver's file holds a sounding stretch that
            begins at t or later and has ended (silence after it); returns
            its (start, end)."""
            def probe():
                written = now()
                return next(((a, b) for a, b in sounds.sounding_stretches(raw)
                             if a >= t - 0.02 and b < written - 0.2), None)
            return wait_until(what, probe, timeout)

        wait_until("the device open", lambda: os.path.exists(raw) and now() > 0)
        # A checkable item on the menu bar, by its access key's name.
        role = wait_until("聞き取り on the menu bar", lambda: next(
            (r for r in ("check menu item", "menu item") if p.find_all(r, "聞き取り(K)")), None))
        p.click_named(role, "聞き取り(K)")
        wait_until("聞き取り checked", lambda: p.find(role, "聞き取り(K)").getState().contains(pyatspi.STATE_CHECKED))
        opened = now()
        road.open_mode("test", "N2")
        road.expect_screen("Wordmill", TEST_MARK)
        label_with(p, lambda t: t == "聞き取りテスト", "the meaning's place saying it is the test by ear")
        if any(t in dict(words) for t in p.texts()):
            raise Failure(f"a meaning is on show: {p.texts()}")
        label_with(p, lambda t: t.startswith("F5キー"), "the F5 hint beside the speaker")
        heard_after(opened, "the first word heard before any key")
        for n in range(1, 4):
            pressed = now()
            p.key("F5")
            heard_after(pressed, f"replay {n} heard")
            label_with(p, lambda t: t.endswith(f"あと{3 - n}回"), f"{3 - n} replays left")
        time.sleep(0.1)
        refused = now()
        p.key("F5")
        label_with(p, lambda t: t == "もう聞けません", "the fourth replay refused on screen")
        if p.find_all("alert"):
            raise Failure("a message box came for the refused replay")
        p.type("x")
        answered = now()
        late = [a for a, _ in sounds.sounding_stretches(raw) if refused - 0.02 <= a < answered]
        if late:
            raise Failure(f"the refused replay was heard at {late}")
        p.key("Return")
        result = label_with(p, lambda t: t.startswith("×  "), "the first answer's result")
        spelling = result[len("×  "):]
        meaning = next(m for m, s in words if s == spelling)
        label_with(p, lambda t: t == f"{meaning}　{spelling}", "the answered word's meaning and spelling")
        heard_after(answered, "the cue and then the second word")
        # The second word is the other one.
        other = next(s for _, s in words if s != spelling)
        p.type(other)
        p.key("Return")
        expect_equal(p.dismiss_message(), f"あなたの点数は {CR} 50 点です", "the score")
        p.click_twips(*TEST_DOOR)
        road.end_from_menu()


def scenario_no_device(build_dir, workdir):
    """Started as a learner starts it on a machine without a sound device:
    the drills go on, silently."""
    with Road(build_dir, workdir, env={"SDL_AUDIODRIVER": None}) as road:
        road.open_mode("quiz", "N2")
        road.expect_screen("Quiz")
        start_timed(road, QUIZ_FASTEST, "Start")
        right = quiz_on(road, LESSONS["N2"])
        expect_equal(road.p.dismiss_message(), verdict(right * 100 // 2), "the verdict")
        road.end_from_menu()


# -- faults a learner can cause ------------------------------------------------

def scenario_bad_lesson_files(build_dir, workdir):
    """A lesson file removed, cut short or overwritten while the program
    runs: a Japanese message, the lesson panel again, and the program goes on
    with the next good lesson."""
    with Road(build_dir, workdir) as road:
        p = road.p
        data = os.path.join(road.folder, "Data")
        os.remove(os.path.join(data, "N1.dat"))
        road.open_mode("quiz", "N1")
        text = p.dismiss_message()
        if not text.endswith("レッスンを選び直して下さい。"):
            raise Failure(f"a removed lesson says {text!r}")
        road.expect_screen("Wordmill", ("push button", "Start"))

        with open(os.path.join(data, "N2.dat"), "rb") as f:
            whole = f.read()
        second_line_end = whole.index(b"\n", whole.index(b"\n") + 1)
        for name, damaged in (("cut inside its second record", whole[: second_line_end + 3]),
                              ("random bytes", os.urandom(700)),
                              ("three lines", b"a\r\nb\r\nc\r\n")):
            with open(os.path.join(data, "N2.dat"), "wb") as f:
                f.write(damaged)
            p.click_named("check box", LESSON_OPTION["N2"])
            p.click_named("push button", "Start")
            box_or_screen = wait_until(f"a message or the quiz for a lesson file {name}",
                                       lambda: p.find_all("alert") or [
                                           w for w in p.mapped_windows() if p.caption(w) == "Quiz"])
            if p.find_all("alert"):
                p.dismiss_message()
                road.expect_screen("Wordmill", ("push button", "Start"))
            else:
                raise Failure(f"a lesson file {name} opened the quiz: {box_or_screen}")

        with open(os.path.join(data, "N2.dat"), "wb") as f:
            f.write(whole)
        p.click_named("check box", LESSON_OPTION["N2"])
        p.click_named("push button", "Start")
        road.expect_screen("Quiz")
        p.click_twips(3120, 5760, 495, 495)  # the quiz's door
        road.end_from_menu()


def scenario_missing_sounds(build_dir, workdir):
    """No MDA folder at all: every answer is judged as after its cue, a beep
    in the cue's place, and the learner reaches the quiz's verdict, the
    word test's score and the game's verdict; without "OK.mp3" a right copy
    in the practice empties the box as after the cue."""
    with Road(build_dir, workdir, sounds_list=None) as road:
        road.open_mode("quiz", "N2")
        road.expect_screen("Quiz")
        start_timed(road, QUIZ_FASTEST, "Start")
        right = quiz_on(road, LESSONS["N2"], wrong_first=True)
        expect_equal(road.p.dismiss_message(), verdict(right * 100 // 2), "the quiz verdict with no sounds")
        road.end_from_menu()

    with Road(build_dir, workdir, sounds_list=None) as road:
        p = road.p
        words = LESSONS["N1"]
        road.open_mode("test", "N1")
        road.expect_screen("Wordmill", TEST_MARK)
        for n in range(1, len(words) + 1):
            label_with(p, lambda t: t == f" {n})", f"question {n} with no sounds")
            meaning, spelling = meaning_shown(p, words, f"the meaning of question {n}")
            p.type(spelling)
            p.key("Return")
            label_with(p, lambda t: t == "〇  " + spelling, f"the result of question {n} with no sounds")
        expect_equal(p.dismiss_message(), f"あなたの点数は {CR} 100 点です", "the score with no sounds")
        p.find("push button", "もう一度練習する")
        p.click_twips(*TEST_DOOR)
        road.end_from_menu()

    with Road(build_dir, workdir, sounds_list=None) as road:
        words = LESSONS["N2"]
        road.open_mode("game", "N2")
        road.expect_screen("Wordmill", ("radio button", "  高\u3000速（３秒）"))
        start_timed(road, "\u3000中\u3000速（５秒）")
        right = game_on(road, words)
        expect_equal(road.p.dismiss_message(), verdict(right * 100 // len(words)), "the game's verdict with no sounds")
        road.end_from_menu()

    with Road(build_dir, workdir, sounds_list=[n for n in SOUNDS if n != "OK.mp3"]) as road:
        p = road.p
        road.open_mode("practice", "N1")
        road.expect_screen("Wordmill", PRACTICE_MARK)
        meaning, spelling = meaning_shown(p, LESSONS["N1"], "the first word")
        p.type(spelling)
        wait_until("the box emptied after a copy with no OK.mp3", lambda: p.box_text(p.text_box()) == "")
        p.click_named("menu item", "終了(E)")
        expect_exit_status(p, 0)


def scenario_fast_and_stray_input(build_dir, workdir):
    """Clicks faster than any learner and keys pressed during the verdict:
    one window at a time, one verdict, one menu."""
    with Road(build_dir, workdir) as road:
        p = road.p
        p.click_named("check box", MODE["quiz"])
        p.click_named("push button", "start")
        p.click_named("check box", LESSON_OPTION["N2"])
        start = p.find("push button", "Start")
        from learner import extents, xdotool
        x, y, w, h = extents(start)
        p.click_at(x + w // 2, y + h // 2)
        xdotool("click", "--repeat", 5, "--delay", 15, 1)
        road.expect_screen("Quiz")
        time.sleep(0.5)
        if len(p.mapped_windows()) != 1:
            raise Failure("a burst of clicks on Start opened more than one window")
        start_timed(road, QUIZ_FASTEST, "Start")
        for n in range(2):
            label_with(p, is_masked_word, f"question {n + 1}")
            p.key(*"abcdefghijklmnopqrstuvwxyz")
            wait_until("the answer shown", lambda: not any(is_masked_word(t) for t in p.texts()))
        p.message_box()
        p.key(*"qwertyuiop")
        time.sleep(1.5)  # ticks would have come in this time
        boxes = p.find_all("alert")
        if len(boxes) != 1 or len(p.mapped_windows()) != 2:
            raise Failure(f"keys during the verdict: {len(boxes)} boxes, windows {p.mapped_windows()}")
        p.dismiss_message()
        road.end_from_menu()


def hold_key(p, name, seconds):
    """A key held down: the X server repeats it until it is let go."""
    from learner import xdotool
    xdotool("keydown", name)
    time.sleep(seconds)
    xdotool("keyup", name)


def scenario_held_keys(build_dir, workdir):
    """Keys held two seconds act once: Return answers one question, and the
    score box that opens under a held Return stays open; a held letter types
    one letter."""
    with Road(build_dir, workdir) as road:
        p = road.p
        words = LESSONS["N1"]
        road.open_mode("test", "N1")
        road.expect_screen("Wordmill", TEST_MARK)
        for n in range(1, len(words) + 1):
            label_with(p, lambda t: t == f" {n})", f"question {n}")
            meaning, spelling = meaning_shown(p, words, f"the meaning of question {n}")
            if n == 1:
                p.type(spelling[0])
                hold_key(p, spelling[1], 1.5)
                expect_equal(p.box_text(p.text_box()), spelling[:2], "the box after a held letter")
                p.type(spelling[2:])
            else:
                p.type(spelling)
            hold_key(p, "Return", 2.0)
            if n < len(words):
                label_with(p, lambda t: t == f" {n + 1})", f"question {n + 1} after a held Return")
                results = [t for t in p.texts() if t.startswith(("〇  ", "×  "))]
                expect_equal(len(results), n, f"results after {n} held Returns")
        expect_equal(p.dismiss_message(), f"あなたの点数は {CR} 100 点です", "the score box after a held Return")
        p.find("push button", "もう一度練習する")
        p.click_twips(*TEST_DOOR)
        road.end_from_menu()


def open_state(road, state):
    """Brings a fresh program into one named state."""
    p = road.p
    if state == "menu":
        return
    if state == "menu lessons":
        p.click_named("push button", "start")
        p.find("push button", "Start")
        return
    mode, _, stage = state.partition(" ")
    road.open_mode(mode, "N1")
    if mode == "quiz":
        road.expect_screen("Quiz")
        if stage == "running":
            start_timed(road, QUIZ_FASTEST, "Start")
            label_with(p, is_masked_word, "a question")
    elif mode == "flash":
        road.expect_screen("フラッシュ")
        if stage == "running":
            start_timed(road, "\u3000低\u3000速（５秒）")
            label_with(p, lambda t: t in {s for _, s in LESSONS["N1"]}, "a card")
    elif mode == "game":
        road.expect_screen("Wordmill", ("radio button", "  高\u3000速（３秒）"))
        if stage == "running":
            start_timed(road, "\u3000低\u3000速（８秒）")
            wait_until("the letters", lambda: len(letter_labels(p)) >= 3)
    elif mode == "practice":
        road.expect_screen("Wordmill", PRACTICE_MARK)
    elif mode == "test":
        road.expect_screen("Wordmill", TEST_MARK)
        if stage == "finished":
            for n in range(3):
                label_with(p, lambda t: t == f" {n + 1})", f"question {n + 1}")
                p.key("Return")
            p.dismiss_message()
            p.find("push button", "もう一度練習する")


CLOSE_STATES = ["menu", "menu lessons", "practice", "test", "test finished", "flash", "flash running",
                "quiz", "quiz running", "game", "game running"]


def scenario_close_box(build_dir, workdir):
    """The title bar's close box ends the program cleanly in every state."""
    for state in CLOSE_STATES:
        with Road(build_dir, workdir) as road:
            open_state(road, state)
            road.p.close_box(road.window)
            try:
                expect_exit_status(road.p, 0)
            except Failure as failure:
                raise Failure(f"close box in state {state!r}: {failure}")


def scenario_signals(build_dir, workdir):
    """SIGTERM, SIGINT and SIGHUP end the program at once and cleanly, from a
    screen at rest, a running game and an open message box."""
    cases = [("menu", signal.SIGTERM), ("quiz running", signal.SIGINT), ("game running", signal.SIGTERM),
             ("message", signal.SIGHUP), ("message", signal.SIGTERM)]
    for state, signum in cases:
        with Road(build_dir, workdir) as road:
            if state == "message":
                road.open_mode("test", "N1")
                road.expect_screen("Wordmill", TEST_MARK)
                road.p.type("7")
                road.p.message_box()
            else:
                open_state(road, state)
            road.p.signal(signum)
            try:
                expect_exit_status(road.p, 0, timeout=1.0)
            except Failure as failure:
                raise Failure(f"{signal.Signals(signum).name} in state {state!r}: {failure}")


RECORD_WINDOW = ("dialog", "学習の記録")
LESSON_COLUMNS = 16  # the lesson, then best, last and runs for each of the five modes


def open_record(road):
    road.p.click_named("menu item", "記録(R)")
    return road.p.find(*RECORD_WINDOW, timeout=15.0)


def lesson_row(p, window, caption):
    """The cells of the record table's row for this lesson caption."""
    table = p.find("table", "レッスンごとの成績", within=window)
    cells = [acc.name for acc in p.find_all("table cell", within=table)]
    if caption not in cells:
        raise Failure(f"no row {caption!r} in the record table: {cells[:40]}")
    start = cells.index(caption)
    return cells[start:start + LESSON_COLUMNS]


def scenario_record(build_dir, workdir):
    """A quiz to its verdict shows in the record; the weak word it left is
    played in the game, and that run shows too."""
    with Road(build_dir, workdir) as road:
        p = road.p
        road.open_mode("quiz", "N2")
        road.expect_screen("Quiz")
        start_timed(road, QUIZ_FASTEST, "Start")
        right = quiz_on(road, LESSONS["N2"], wrong_first=True)
        score = right * 100 // 2
        expect_equal(p.dismiss_message(), verdict(score), "the quiz verdict")
        road.expect_menu()
        p.click_named("check box", MODE["game"])

        window = open_record(road)
        row = lesson_row(p, window, LESSON_OPTION["N2"])
        # Flash cards come first on the menu, then the quiz: best, last, runs.
        expect_equal(row[4:7], [str(score), str(score), "1"], "the quiz's best, last and runs")
        chart = p.find("chart", "得点のグラフ", within=window) if p.find_all("chart", within=window) \
            else p.find(name="得点のグラフ", within=window)
        description = chart.description
        if not (description.startswith(f"{LESSON_OPTION['N2']}、虫食い：1回。") and description.endswith(f" {score}点")):
            raise Failure(f"the chart describes {description!r}")
        weak = [acc.name for acc in p.find_all("table cell", within=p.find("table", "苦手な単語", within=window))]
        if not weak:
            raise Failure("no weak word listed after a wrong answer")
        p.click_named("push button", "苦手な単語で練習")

        road.expect_screen("Wordmill", ("radio button", "  高\u3000速（３秒）"))
        start_timed(road, "  高\u3000速（３秒）")
        spellings = {s for _, s in LESSONS["N2"]}
        spelling, labels, index = wait_until("the weak word with its planted letter",
                                             lambda: planted_word(p, spellings))
        if spelling != weak[0]:
            raise Failure(f"the game asked {spelling!r}, the weakest word is {weak[0]!r}")
        p.click(labels[index])
        expect_equal(p.dismiss_message(), verdict(100), "the game's verdict on the weak words")
        road.expect_menu()

        window = open_record(road)
        # The lessons studied only, the weak words' row after the lessons: go to its end.
        table = p.find("table", "レッスンごとの成績", within=window)
        p.click(p.find("table cell", LESSON_OPTION["N2"], within=table))
        p.key("ctrl+End")
        row = wait_until("the weak words' row", lambda: "苦手な単語" in [
            acc.name for acc in p.find_all("table cell", within=table)] and lesson_row(p, window, "苦手な単語"))
        # The game is the third mode: its best, last and runs.
        expect_equal(row[7:10], ["100", "100", "1"], "the weak words' game run")
        p.key("ctrl+Home")
        wait_until("the table's top", lambda: LESSON_OPTION["N2"] in [
            acc.name for acc in p.find_all("table cell", within=table)])
        expect_equal(lesson_row(p, window, LESSON_OPTION["N2"])[4:7], [str(score), str(score), "1"],
                     "the quiz run, unchanged by the weak words' run")
        p.click_named("push button", "閉じる")
        wait_until("the record window to close", lambda: not p.find_all(*RECORD_WINDOW), 10.0)
        road.end_from_menu()


def test_in_a_caption(road, caption, words, wrong):
    """The word test on the chosen lesson in a screen of this caption, the
    words in `wrong` answered wrong; returns the score shown."""
    p = road.p
    road.expect_screen(caption, TEST_MARK)
    for n in range(1, len(words) + 1):
        label_with(p, lambda t: t == f" {n})", f"question {n}")
        meaning, spelling = meaning_shown(p, words, f"the meaning of question {n}")
        p.type("wrong" if spelling in wrong else spelling)
        p.key("Return")
        label_with(p, lambda t: t.endswith("  " + spelling), f"the result of question {n}")
    score = (len(words) - len(wrong)) * 100 // len(words)
    expect_equal(p.dismiss_message(), f"あなたの点数は {CR} {score} 点です", "the score")
    p.click_twips(*TEST_DOOR)
    return score


def teachers_window(road, password, first=False):
    """先生(&T) and the teacher's password (set twice the first time)."""
    p = road.p
    p.click_named("menu item", "先生(T)")
    window_captioned(road, "先生のパスワード")
    p.click(p.find("password text", "パスワード"))
    p.type(password)
    if first:
        p.click(p.find("password text", "パスワードをもう一度"))
        p.type(password)
    p.key("Return")
    # Hashing takes a moment, longer in a sanitised build.
    return window_captioned(road, "先生の画面", 60.0)


def read_roster(road, roster):
    """名簿を読み込む… in the teacher's window, the preview, 読み込む; the
    window closed, back on the menu."""
    p = road.p
    open_file_from_menu(road, "名簿(N)", "名簿を読み込む…", roster)
    window_captioned(road, "名簿の読み込み")
    p.click_named("push button", "読み込む")
    told = p.dismiss_message(timeout=30.0)
    if not told.startswith("名簿を読み込みました。"):
        raise Failure(f"after reading the roster: {told!r}")
    p.click_named("push button", "閉じる")
    road.expect_menu()


def overview_shows(p, scores):
    """The teacher's overview has a row for each learner with their score."""
    table = p.find("table", "組の成績")
    def every_row():
        cells = [acc.name for acc in p.find_all("table cell", within=table)]
        return cells if all(any(name in c for c in cells) for name in scores) else None
    cells = wait_until("every learner in the overview", every_row, 30.0)
    for name, score in scores.items():
        row = next(i for i, c in enumerate(cells) if name in c)
        following = " ".join(cells[row:row + 8])
        if str(score) not in following:
            raise Failure(f"{name}'s test ({score}) is not in the overview's row: {following!r}")


def scenario_class(build_dir, workdir):
    """A class on one computer: a roster read from the teacher's window, a
    learner chosen, a test taken, the learner changed, another test; the
    teacher's overview shows both learners' runs and the class CSV written
    from it reads back with both."""
    roster = os.path.join(workdir, "class-roster.csv")
    with open(roster, "w", encoding="utf-8-sig", newline="") as f:
        f.write("組,番号,氏名,ふりがな\r\n1,1,山田 太郎,やまだ たろう\r\n1,2,𠮷田 花子,よしだ はなこ\r\n")
    exported = os.path.join(tempfile.mkdtemp(dir=workdir), "class-record.csv")
    words = LESSONS["N2"]
    with Road(build_dir, workdir) as road:
        p = road.p
        teachers_window(road, "kyoushitsu-2026", first=True)
        read_roster(road, roster)

        scores = {}
        chosen = ""
        for number, name, wrong in ((1, "山田 太郎", set()), (2, "𠮷田 花子", {words[0][1]})):
            item = wait_until("学習者(U) on the menu bar", lambda: next(
                (acc for acc in p.find_all("menu item") if acc.name.startswith("学習者(U)")), None), 30.0)
            p.click(item)
            p.click_named("menu item", "学習者を変える…")
            # Every window carries the name of the learner chosen so far.
            window_captioned(road, "学習者の選択" + (f" − {chosen}" if chosen else ""))
            p.type(str(number))
            p.key("Return")
            road.expect_screen(name, MENU_MARK)
            chosen = name
            road.open_mode("test", "N2")
            scores[name] = test_in_a_caption(road, f"Wordmill − {name}", words, wrong)
            road.expect_screen(name, MENU_MARK)

        teachers_window(road, "kyoushitsu-2026")
        overview_shows(p, scores)
        p.click_named("push button", "CSV に書き出す…")
        window_captioned(road, "組の記録を書き出す")
        p.key("ctrl+a")
        p.type(exported)
        p.key("Return")
        box, _ = p.message_box()
        # The answers in a file of their own: no.
        p.click(next(acc for acc in p.find_all("push button", within=box) if acc.name.startswith("いいえ")))
        # The box that says where it was written follows at once.
        wait_until("the CSV written", lambda: p.find_all("alert") and p.message_box()[1].startswith("書き出しました。"),
                   30.0)
        p.dismiss_message()
        with open(exported, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        for name, score in scores.items():
            if not any(name in row and str(score) in row for row in rows):
                raise Failure(f"no row of {name} with {score} in the class CSV: {rows}")
        p.click_named("push button", "閉じる")
        # The menu is titled with the learner's name alone.
        road.expect_screen(chosen, MENU_MARK)
        p.click_named("menu item", "終了(E)")
        expect_exit_status(p, 0)


def sign_in_to_server(road, login, password):
    """先生(&T) on a computer with the school's server: the teacher's own
    login in the sign-in box, then the teacher's window."""
    p = road.p
    p.click_named("menu item", "先生(T)")
    window_captioned(road, "学校のサーバーにサインイン")
    p.click(p.find("text", "ログイン名"))
    p.type(login)
    p.click(p.find("password text", "パスワード"))
    p.type(password)
    p.key("Return")
    return window_captioned(road, "先生の画面", 60.0)


def sent_to_server(road):
    """記録(&R) until it says nothing waits for the server; closes it."""
    p = road.p
    p.click_named("menu item", "記録(R)")
    # Captioned with the learner's name after it.
    def record_window():
        return next((acc for acc in p.find_all("dialog") if acc.name.startswith("学習の記録")), None)
    window = wait_until("the record window", record_window, 15.0)
    def said():
        return [acc.name for acc in p.find_all("label", within=window) if acc.name.startswith("学校のサーバー")]
    try:
        wait_until("nothing waiting for the server",
                   lambda: any(text.startswith("学校のサーバーへの送信待ち：0 件") for text in said()), 30.0)
    except Failure:
        raise Failure(f"the record window says: {said()!r}")
    p.click(p.find("push button", "閉じる", within=window))
    wait_until("the record window to close", lambda: record_window() is None, 10.0)


def scenario_server(build_dir, workdir):
    """A school's server: the teacher reads the roster on one computer,
    signed in with their own login, and it goes to the server; two pupils'
    computers take it from there, each pupil chooses their name and takes a
    test; the teacher's overview on the first computer shows both."""
    service = os.path.join(workdir, "pg_service.conf")
    server = subprocess.Popen([os.path.join(build_dir, "tests", "pg_cluster"), service],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        said = server.stdout.readline().strip()
        if said != "ready":
            raise Failure(f"the school's server did not start: {said!r}")
        env = {"PGSERVICEFILE": service, "PGSYSCONFDIR": os.path.join(workdir, "no-system-services")}
        roster = os.path.join(workdir, "server-roster.csv")
        with open(roster, "w", encoding="utf-8-sig", newline="") as f:
            f.write("組,番号,氏名,ふりがな\r\n2-1,1,山田 太郎,やまだ たろう\r\n2-1,2,𠮷田 花子,よしだ はなこ\r\n")
        words = LESSONS["N2"]
        with Road(build_dir, workdir, env) as teacher:
            p = teacher.p
            sign_in_to_server(teacher, "school_sensei", "sensei-pw")
            read_roster(teacher, roster)

            scores = {}
            pupils = []
            try:
                for number, name, wrong in ((1, "山田 太郎", set()), (2, "𠮷田 花子", {words[0][1]})):
                    road = Road(build_dir, workdir, env)
                    pupils.append(road)
                    # The roster came from the server: the chooser offers it.
                    window_captioned(road, "学習者の選択", 30.0)
                    road.p.type(str(number))
                    road.p.key("Return")
                    road.expect_screen(name, MENU_MARK)
                    road.open_mode("test", "N2")
                    scores[name] = test_in_a_caption(road, f"Wordmill − {name}", words, wrong)
                    road.expect_screen(name, MENU_MARK)
                # Both programs are running; the later one's window is on top.
                for road in reversed(pupils):
                    road.expect_screen(road.p.caption(road.window), MENU_MARK)
                    sent_to_server(road)
                    road.p.click_named("menu item", "終了(E)")
                    expect_exit_status(road.p, 0)
            finally:
                for road in pupils:
                    road.close()

            teacher.expect_menu()
            sign_in_to_server(teacher, "school_sensei", "sensei-pw")
            overview_shows(p, scores)
            p.click_named("push button", "閉じる")
            teacher.expect_menu()
            p.click_named("menu item", "終了(E)")
            expect_exit_status(p, 0)
    finally:
        server.stdin.close()
        server.wait(60)


SCENARIOS = {
    "practice": scenario_practice,
    "test": scenario_test,
    "flash": scenario_flash,
    "quiz": scenario_quiz,
    "game": scenario_game,
    "sound": scenario_sound,
    "no-device": scenario_no_device,
    "bad-lesson-files": scenario_bad_lesson_files,
    "missing-sounds": scenario_missing_sounds,
    "fast-and-stray-input": scenario_fast_and_stray_input,
    "held-keys": scenario_held_keys,
    "close-box": scenario_close_box,
    "signals": scenario_signals,
    "record": scenario_record,
    "own-list": scenario_own_list,
    "listen": scenario_listen,
    "class": scenario_class,
    "server": scenario_server,
}


def main(argv):
    build_dir = os.path.abspath(argv[1])
    chosen = argv[2:] or list(SCENARIOS)
    workdir = tempfile.mkdtemp(prefix="wordmill-acceptance-")
    passed = failed = 0
    try:
        for name in chosen:
            started = time.monotonic()
            try:
                SCENARIOS[name](build_dir, workdir)
                passed += 1
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {name} ({time.monotonic() - started:.1f} s)", flush=True)
                traceback.print_exc()
    finally:
        # The roads' folders are only worth keeping to look into a failure,
        # and then only when asked: left behind, runs fill the disk.
        if os.environ.get("WORDMILL_KEEP_ROADS"):
            print(f"the roads are kept in {workdir}")
        else:
            shutil.rmtree(workdir, onerror=lambda _f, path, err: print(f"not removed: {path}: {err[1]}"))
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
