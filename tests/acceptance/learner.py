"""Drives the real program the way a learner does: real mouse clicks and key
presses into its windows under an X server, while the accessibility tree
tells where each control stands and what every window, label and message box
shows.

Only the standard library, pyatspi and the X tools xdotool and xwininfo are
used. Every wait polls for a window, a text or a process state with a time
limit; nothing sleeps blindly except the short settle after an input event.
"""

import os
import shutil
import signal
import subprocess
import time

import pyatspi


class Failure(AssertionError):
    pass


def wait_until(what, probe, timeout=10.0, interval=0.05):
    """Polls probe() until it returns something true and returns that."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the tree changes under our feet
            last_error = error
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}"
                          + (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True,
                          capture_output=True, text=True).stdout


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(acc):
    """Every showing accessible below acc, depth first."""
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from walk(child)


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


class Program:
    """One run of the program from a folder laid out as it is installed."""

    def __init__(self, folder, env_extra=None, log_path=None):
        self.folder = folder
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        env.update(env_extra or {})
        self.log_path = log_path or os.path.join(folder, "program.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([os.path.join(folder, "wordmill")], cwd="/",
                                        env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    # -- the process ------------------------------------------------------

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10.0):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout:.0f} s; "
                          f"its windows: {[self.caption(w) for w in self.mapped_windows()]}; "
                          f"its threads: {self.thread_states()}; it said:\n{self.log_text()[-2000:]}")

    def thread_states(self):
        """Each thread's state and where in the kernel it waits."""
        states = []
        task_dir = f"/proc/{self.pid}/task"
        try:
            for tid in sorted(os.listdir(task_dir)):
                with open(f"{task_dir}/{tid}/stat") as f:
                    fields = f.read().rsplit(")", 1)
                name = fields[0].split("(", 1)[1]
                state = fields[1].split()[0]
                with open(f"{task_dir}/{tid}/wchan") as f:
                    states.append(f"{name}:{state}:{f.read()}")
        except OSError:
            pass
        return states

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.log.close()

    def log_text(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def signal(self, signum=signal.SIGTERM):
        self.process.send_signal(signum)

    # -- windows as X shows them ----------------------------------------------

    def mapped_windows(self):
        """X ids of this program's mapped top-level windows of a real size."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                             capture_output=True, text=True).stdout
        ids = []
        for line in out.split():
            info = subprocess.run(["xwininfo", "-id", line], capture_output=True, text=True).stdout
            if "IsViewable" not in info:
                continue
            width = int(info.split("Width:")[1].split()[0])
            if width > 10:  # Qt's 1×1 helper windows are not screens
                ids.append(int(line))
        return ids

    def window_size(self, window_id):
        info = subprocess.run(["xwininfo", "-id", str(window_id)], capture_output=True, text=True).stdout
        return int(info.split("Width:")[1].split()[0]), int(info.split("Height:")[1].split()[0])

    @staticmethod
    def frame_size(acc):
        """Size of the window that holds this control."""
        while acc is not None and acc.parent is not None and acc.parent.getRoleName() != "application":
            acc = acc.parent
        if acc is None:
            return None
        _, _, width, height = extents(acc)
        return width, height

    def caption(self, window_id):
        return xdotool("getwindowname", window_id).rstrip("\n")

    def the_window(self, timeout=10.0):
        """Waits until exactly one program window is mapped; its X id."""
        found = wait_until("exactly one mapped window",
                           lambda: (lambda w: w if len(w) == 1 else None)(self.mapped_windows()),
                           timeout)
        return found[0]

    # -- the accessibility tree ----------------------------------------------

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    def top_levels(self):
        app = self.application()
        if app is None:
            return []
        return [w for w in (app.getChildAtIndex(i) for i in range(app.childCount))
                if w is not None and showing(w)]

    def find_all(self, role=None, name=None, within=None):
        roots = [within] if within is not None else self.top_levels()
        found = []
        for root in roots:
            for acc in [root, *walk(root)]:
                if role is not None and acc.getRoleName() != role:
                    continue
                if name is not None and acc.name != name:
                    continue
                found.append(acc)
        return found

    def find(self, role=None, name=None, timeout=10.0, within=None):
        what = f"{role or 'control'} {name!r}" if name is not None else (role or "control")
        return wait_until(what, lambda: (self.find_all(role, name, within) or [None])[0], timeout)

    def texts(self, role="label"):
        return [acc.name for acc in self.find_all(role)]

    def surface(self, timeout=10.0):
        """The screen's client surface below its menu bar: the largest filler
        directly under the program's window."""
        def probe():
            for frame in self.top_levels():
                if frame.getRoleName() != "frame":
                    continue
                fillers = [c for c in (frame.getChildAtIndex(i) for i in range(frame.childCount))
                           if c is not None and c.getRoleName() == "filler"]
                if fillers:
                    return max(fillers, key=lambda c: extents(c)[2] * extents(c)[3])
            return None
        return wait_until("the screen's surface", probe, timeout)

    def text_box(self, timeout=10.0):
        """The one showing one-line text box of the screen."""
        return self.find("text", timeout=timeout)

    @staticmethod
    def box_text(acc):
        text = acc.queryText()
        return text.getText(0, text.characterCount)

    # -- input -------------------------------------------------------------

    def click_twips(self, left, top, width, height):
        """Clicks the middle of a control placed at these twips on the surface."""
        x, y, _, _ = extents(self.surface())
        self.click_at(x + (left + width // 2) // 15, y + (top + height // 2) // 15)

    def close_box(self, window_id):
        """What the title bar's close box does: the window manager asks the
        window to close with a WM_DELETE_WINDOW message."""
        from Xlib import X, display, protocol
        dpy = display.Display()
        window = dpy.create_resource_object("window", window_id)
        protocols = dpy.intern_atom("WM_PROTOCOLS")
        delete = dpy.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # Wait until the server has handled the message: a connection closed
        # right after its last request may be dropped with that request
        # unread, and the program then never hears of the click.
        dpy.sync()
        dpy.close()

    def click_at(self, x, y):
        # A synchronous move waits for the pointer to move, so a pointer
        # already in place is left where it is.
        here = dict(item.split(":") for item in xdotool("getmouselocation").split()[:2])
        if (int(here["x"]), int(here["y"])) != (x, y):
            xdotool("mousemove", "--sync", x, y)
        xdotool("click", 1)
        time.sleep(0.05)

    def click(self, acc):
        x, y, w, h = extents(acc)
        self.click_at(x + w // 2, y + h // 2)

    def click_named(self, role, name, timeout=10.0):
        self.click(self.find(role, name, timeout))

    def type(self, text):
        xdotool("type", "--delay", 30, text)

    def key(self, *names):
        xdotool("key", "--delay", 30, *names)

    def focus(self, window_id):
        # No window manager runs: give the window the keyboard directly.
        xdotool("windowfocus", "--sync", window_id)

    # -- message boxes -------------------------------------------------------

    def message_box(self, timeout=15.0):
        """Waits for the program's message box; (its window id, its text)."""
        box = self.find("alert", timeout=timeout)
        texts = [acc.name for acc in walk(box) if acc.getRoleName() == "label" and acc.name]
        return box, "\n".join(texts)

    def dismiss_message(self, timeout=15.0):
        """Clicks OK on the message box; returns the text it showed."""
        box, text = self.message_box(timeout)
        self.click(self.find("push button", "OK", within=box))
        wait_until("the message box to close", lambda: not self.find_all("alert"), 10.0)
        return text


def place(source, target):
    """Puts a build's file into a road's folder. A hard link where the two
    share a file system: a sanitizer build of the program is near 100 MB and
    a whole run lays out some forty roads."""
    if os.path.isdir(target):
        target = os.path.join(target, os.path.basename(source))
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def copy_program(build_dir, folder, lessons, sounds):
    """Lays out a copy of the program as it is installed: the binary with a
    Data folder holding the given lessons ({key: [(meaning, spelling)]},
    encoded by the lesson tool) and an MDA folder with the given sound files
    taken from the build's."""
    os.makedirs(os.path.join(folder, "Data"), exist_ok=True)
    place(os.path.join(build_dir, "wordmill"), folder)
    os.makedirs(os.path.join(folder, "modules"), exist_ok=True)  # the record's chart
    place(os.path.join(build_dir, "modules", "libwordmill_chart.so"), os.path.join(folder, "modules"))
    # So does the sender to a school's server.
    if os.path.exists(os.path.join(build_dir, "wordmill-sender")):
        place(os.path.join(build_dir, "wordmill-sender"), folder)
    # The per-word recording step lies beside the program when installed.
    if os.path.exists(os.path.join(build_dir, "say_word.sh")):
        place(os.path.join(build_dir, "say_word.sh"), folder)
    for key, words in lessons.items():
        source = os.path.join(folder, f"{key}.txt")
        with open(source, "w", encoding="utf-8") as f:
            for meaning, spelling in words:
                f.write(f"{meaning}\t{spelling}\n")
        subprocess.run([os.path.join(build_dir, "wordmill-lesson"), "encode", source,
                        os.path.join(folder, "Data", f"{key}.dat")], check=True)
        os.remove(source)
    if sounds is not None:
        os.makedirs(os.path.join(folder, "MDA"), exist_ok=True)
        for name in sounds:
            place(os.path.join(build_dir, "MDA", name), os.path.join(folder, "MDA", name))
