#!/usr/bin/python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The window on a real desktop, as a blind user meets it.

Starts its own X server (Xvfb), D-Bus session, accessibility bus
(at-spi-bus-launcher), window manager (openbox) and speech-dispatcher, whose
output module appends every text it is asked to say to a file and then
"speaks" it slowly (a second per 100 bytes), so that speech cut short by
newer speech shows. Then reads the window through AT-SPI (pyatspi), types
keys through the accessibility bus's keyboard, and checks what was spoken.
At the end, when Debian's orca is installed, one pass with Orca reading
the window checks that nothing is said twice.

Usage: window_on_desktop.py PROGRAM_FOLDER
PROGRAM_FOLDER holds sorelume, libSoundp.so and the dictionary files.
Exits 77 (skipped) when a part of the desktop is not installed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unicodedata

SKIP = 77
NEEDED = ["Xvfb", "dbus-daemon", "dbus-send", "openbox", "speech-dispatcher"]
BUS_LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]
GENERIC_MODULES = ["/usr/lib/speech-dispatcher-modules/sd_generic",
                   "/usr/lib/x86_64-linux-gnu/speech-dispatcher-modules/sd_generic"]

# Keysyms of the keys the test types.
TAB, RETURN, ESCAPE, DOWN, F1 = 0xFF09, 0xFF0D, 0xFF1B, 0xFF54, 0xFFBE
HOME, RIGHT, END = 0xFF50, 0xFF53, 0xFF57
KEY_T, KEY_Q = 0x74, 0x71
CONTROL_MASK = 1 << 2

INPUT_PROMPT = "テキスト文字を入力してください"
MODEL_PROMPT = "ピンディスの機種を選択してください"
SPEED_PROMPT = "通信速度を選択してください"
SYSTEM_PROMPT = "点字の種類を選択してください"
KEY_HELP = ("キーの説明。入力文字の再読み上げはコントロールK、ピンディスの機種設定はコントロールT、"
            "入力文字のクリアはコントロールX、終了はコントロールQです。"
            "テキストボックスに文字をいれて、エンターキーを押すと点字に変換されて、"
            "点字部分が黒丸とハイフンで表した４行のテキスト文字になり、クリップボードに入ります。")
BRAILLE_PROMPT = "点字のテキストです。上下の矢印で行を読みます"
# Sorelume's own words on arriving somewhere: left to a screen reader.
PROMPTS = [INPUT_PROMPT, BRAILLE_PROMPT, MODEL_PROMPT, SPEED_PROMPT, "ポートを選択してください", "クリアボタン", "終了ボタン",
           SYSTEM_PROMPT, "ピンディス機種、ブレイルノートBN40A", "通信速度、9600", "点字の種類、漢点字"]
# A heard bound that holds on a busy machine, well below the five seconds
# the key help takes.
HEARD_WITHIN = 1.5

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    pyatspi = None


def first_existing(paths):
    return next((p for p in paths if os.path.exists(p)), None)


def wait_for(what, predicate, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Desktop:
    """Every service the test starts, each in this test's own folder."""

    def __init__(self, root):
        self.root = root
        self.processes = []
        self.env = dict(os.environ)
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        home = os.path.join(root, "home")
        os.makedirs(home)
        for name in ["QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER", "SPEECHD_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"]:
            self.env.pop(name, None)
        self.env.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "GSETTINGS_BACKEND": "memory",
            "NO_AT_BRIDGE": "0",
            "LANG": "C.UTF-8",
        })

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start_x(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-noreset", "-auth", "/dev/null"],
                   pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def start_session_bus(self):
        address = "unix:path=" + os.path.join(self.root, "session-bus")
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--address=" + address,
                          "--print-address=1"], stdout=subprocess.PIPE, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def start_accessibility_bus(self):
        self.start([first_existing(BUS_LAUNCHERS), "--launch-immediately"])
        wait_for("the accessibility bus", lambda: "true" in self.bus_call(
            "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
            "string:org.a11y.Bus"))
        self.set_status("IsEnabled", True)

    def bus_call(self, *args):
        result = subprocess.run(["dbus-send", "--session", "--print-reply"] + list(args), env=self.env,
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError("dbus-send failed: " + result.stderr)
        return result.stdout

    def set_status(self, name, value):
        """Sets a property of org.a11y.Status, as a screen reader does."""
        self.bus_call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                      "string:org.a11y.Status", "string:" + name,
                      "variant:boolean:" + ("true" if value else "false"))

    def start_window_manager(self):
        self.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start_speech(self, log):
        config = os.path.join(self.root, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        socket = os.path.join(self.root, "speechd.sock")
        with open(os.path.join(config, "speechd.conf"), "w") as out:
            # Texts reach the module as they were sent; its sound goes to
            # libao's null driver (see ~/.libao).
            out.write('AddModule "logger" "sd_generic" "logger.conf"\n'
                      'DefaultModule logger\n'
                      'LanguageDefaultModule "ja" "logger"\n'
                      'DefaultLanguage "ja"\n'
                      'SymbolsPreproc "no"\n'
                      'AudioOutputMethod "libao"\n')
        with open(os.path.join(self.env["HOME"], ".libao"), "w") as out:
            out.write("default_driver=null\n")
        with open(os.path.join(config, "modules", "logger.conf"), "w") as out:
            # Each text on a line of its own, whole: nothing is stripped and
            # the only delimiter is a character no text holds.
            # Then "speaks" for a second per 100 bytes of text: the key help
            # takes five seconds, a prompt none.
            out.write('GenericExecuteSynth "printf %%s \'$DATA\' >> %s; echo >> %s; '
                      't=\'$DATA\'; sleep $((${#t} / 100))"\n' % (log, log))
            out.write('GenericStripPunctChars "^"\n'
                      'GenericMaxChunkLength 100000\n'
                      'GenericDelimiters "^"\n'
                      'GenericLanguage "ja" "ja" "utf-8"\n'
                      'GenericLanguage "en" "en" "utf-8"\n'
                      'AddVoice "ja" "MALE1" "ja"\n')
        self.start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                    "--module-dir", os.path.dirname(first_existing(GENERIC_MODULES)),
                    "--communication-method", "unix_socket", "--socket-path", socket,
                    "--log-dir", self.root],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        wait_for("speech-dispatcher", lambda: os.path.exists(socket))

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def pieces(text):
    """A text as said: Sorelume gives one event's texts as one line, a pause
    ("。") between them; the pieces between the pauses are compared."""
    return [piece for piece in unicodedata.normalize("NFKC", text).split("。") if piece]


class SpokenLog:
    """What speech-dispatcher's output module was asked to say, piece by
    piece."""

    def __init__(self, path):
        self.path = path
        self.read_up_to = 0

    def lines(self):
        if not os.path.exists(self.path):
            return []
        # speech-dispatcher hands full-width punctuation on as its ASCII
        # form; the texts are compared in that form.
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return [piece for line in log for piece in pieces(line.rstrip("\n"))]

    def expect(self, expected, absent=()):
        """Waits until the texts said since the last call include expected,
        in order; then checks that none of absent was said among them."""
        expected = [piece for text in expected for piece in pieces(text)]
        absent = [piece for text in absent for piece in pieces(text)]

        def found():
            said = self.lines()[self.read_up_to:]
            position = 0
            for text in expected:
                while position < len(said) and said[position] != text:
                    position += 1
                if position == len(said):
                    return None
                position += 1
            return said[:position]
        try:
            said = wait_for("speech: " + " / ".join(expected), found)
        except AssertionError:
            raise AssertionError("expected %r, said %r" % (expected, self.lines()[self.read_up_to:]))
        for text in absent:
            if text in said:
                raise AssertionError("%r was said: %r" % (text, said))
        self.read_up_to += len(said)


def press(keysym, control=False):
    registry = pyatspi.Registry
    if control:
        registry.generateKeyboardEvent(CONTROL_MASK, None, pyatspi.KEY_LOCKMODIFIERS)
    registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    if control:
        registry.generateKeyboardEvent(CONTROL_MASK, None, pyatspi.KEY_UNLOCKMODIFIERS)
    time.sleep(0.15)


def heard_after(spoken, act, expected, absent=()):
    """Seconds from act() until expected was spoken."""
    start = time.monotonic()
    act()
    spoken.expect(expected, absent)
    return time.monotonic() - start


def find(root, predicate):
    return pyatspi.findDescendant(root, predicate, breadth_first=True)


def application(name, pid=None):
    """The application of that name (and process) on the accessibility bus."""
    def lookup():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and (pid is None or app.get_process_id() == pid):
                return app
        return None
    try:
        return wait_for("the application on the accessibility bus", lookup)
    except AssertionError:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        raise AssertionError("%s is not among the applications %r" % (name, names))


def label_of(accessible):
    """The name of the label that names a control (its labelled-by relation)."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return relation.getTarget(0).name
    return None


def selector_value(combo):
    """The value of a selector as a screen reader finds it: the name of the
    selected item of its list, the list being closed."""
    names = []
    for list_ in combo:
        for item in list_:
            if item.getState().contains(pyatspi.STATE_SELECTED):
                names.append(item.name)
    return names


def run(folder, root):
    # A private copy of the program folder: the settings file lives beside
    # the program, and the test gives it its own.
    program_folder = os.path.join(root, "program")
    os.makedirs(program_folder)
    shutil.copy2(os.path.join(folder, "sorelume"), program_folder)
    for name in os.listdir(folder):
        if name.endswith((".DIC", ".tbl", ".so")) and name != "sorelume":
            os.symlink(os.path.join(folder, name), os.path.join(program_folder, name))
    # The BN40A on a port that does not exist: start-up reports it.
    with open(os.path.join(program_folder, "Sorelume.ini"), "w") as ini:
        ini.write("/nonexistent/tty\n9600\n1\n")

    desktop = Desktop(root)
    spoken = SpokenLog(os.path.join(root, "spoken.log"))
    try:
        desktop.start_x()
        desktop.start_session_bus()
        desktop.start_accessibility_bus()
        desktop.start_window_manager()
        desktop.start_speech(spoken.path)
        os.environ.update({k: desktop.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        window_log = open(os.path.join(root, "sorelume.log"), "w")
        program = desktop.start([os.path.join(program_folder, "sorelume")], stdout=window_log,
                                stderr=subprocess.STDOUT)

        # The failed port: its box is spoken, caption and whole text.
        spoken.expect(["エラー"])
        wait_for("the port's message", lambda: any(
            line.startswith("RSポートが開けません") for line in spoken.lines()[spoken.read_up_to:]))
        app = application("Sorelume")
        box = wait_for("the message box", lambda: find(
            app, lambda a: a.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)))
        ok = find(box, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        ok.queryAction().doAction(0)

        frame = wait_for("the main window", lambda: find(
            app, lambda a: a.getRole() == pyatspi.ROLE_FRAME and a.name == "Sorelume"))
        spoken.expect(["テキスト文字を入力してください"])

        # Each selector has its name (its label) and its value (the selected
        # item of its list, also while the list is closed).
        combos = {}
        for combo in pyatspi.findAllDescendants(frame, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX):
            combos[label_of(combo)] = combo
        assert set(combos) == {"ピンディス機種", "通信速度", "ポートNo．", "点字の種類"}, combos.keys()
        assert selector_value(combos["ピンディス機種"]) == ["Braille Note BN40A"]
        assert combos["ピンディス機種"].name == "Braille Note BN40A"
        assert selector_value(combos["通信速度"]) == ["9600"]
        assert combos["通信速度"].name == "9600"
        assert selector_value(combos["ポートNo．"]) == []  # the stored port is no item
        assert selector_value(combos["点字の種類"]) == ["漢点字"]
        # The window says what to do there itself: no description repeats it.
        assert [combo.description for combo in combos.values()] == [""] * 4
        # The value is also the selector's text, where Orca reads it when
        # the focus arrives.
        assert combos["通信速度"].queryText().getText(0, -1) == "9600"

        # In each selector (reached by Ctrl+T and Tab) the arrow key says the
        # new value, which the selector then tells; Escape says the value
        # put back.
        selectors = [("ピンディス機種", "ピンディスの機種を選択してください", "ブレイルノートBN46C",
                      "Braille Note BN46C", "ブレイルノートBN40A"),
                     ("通信速度", "通信速度を選択してください", "19200", "19200", "9600"),
                     ("ポートNo．", "ポートを選択してください", "COM1", "COM1", "/nonexistent/tty"),
                     ("点字の種類", SYSTEM_PROMPT, "カナ点字", "カナ点字", "漢点字")]
        for tabs, (label, prompt, said, value, kept) in enumerate(selectors):
            press(KEY_T, control=True)
            for _ in range(tabs):
                press(TAB)
            spoken.expect([prompt])
            press(DOWN)
            spoken.expect([said])
            wait_for(label + "'s new value", lambda: selector_value(combos[label]) == [value])
            press(ESCAPE)
            spoken.expect([kept, "テキスト文字を入力してください"])

        # Pasted text beyond 120 characters: cut, and said so.
        input_box = find(frame, lambda a: a.getRole() == pyatspi.ROLE_TEXT and
                         a.getState().contains(pyatspi.STATE_EDITABLE) and
                         a.getState().contains(pyatspi.STATE_FOCUSED))
        pasted = "あ" * 118 + "いうえお"
        input_box.queryEditableText().insertText(0, pasted, len(pasted))
        wait_for("the pasted text", lambda: input_box.queryText().characterCount == 120)
        press(RETURN)
        spoken.expect(["あ" * 118 + "いう", "120文字を超えた2文字（えお）を切り捨てました"])

        # A screen reader runs: it says the prompts and the values, the
        # window says the rest.
        desktop.set_status("ScreenReaderEnabled", True)
        time.sleep(0.5)
        press(KEY_T, control=True)
        press(TAB)
        press(DOWN)
        press(ESCAPE)
        spoken.expect(["9600"], absent=["ピンディスの機種を選択してください", "通信速度を選択してください",
                                        "19200", "テキスト文字を入力してください"])
        # It is the description then, for the screen reader to say.
        assert combos["通信速度"].description == SPEED_PROMPT
        press(RETURN)
        spoken.expect(["あ" * 118 + "いう"], absent=["テキスト文字を入力してください"])

        desktop.set_status("ScreenReaderEnabled", False)
        time.sleep(0.5)

        # Speech that gives way: the key help (five seconds) is cut short by
        # the prompt of a Tab a second later, heard at once; after a quick
        # round of Tabs the last prompt is heard at once too.
        press(F1)
        spoken.expect([KEY_HELP])
        time.sleep(1.0)
        delay = heard_after(spoken, lambda: press(TAB), [BRAILLE_PROMPT])
        print("prompt heard %.2f s after F1, then Tab" % delay)
        assert delay <= HEARD_WITHIN, "the prompt came %.2f s after the Tab" % delay
        for _ in range(7):
            press(TAB)
        spoken.expect([INPUT_PROMPT])
        press(F1)
        spoken.expect([KEY_HELP])
        for _ in range(7):
            press(TAB)
        delay = heard_after(spoken, lambda: press(TAB), [INPUT_PROMPT])
        print("prompt heard %.2f s after the eighth quick Tab" % delay)
        assert delay <= HEARD_WITHIN, "the last prompt came %.2f s after the last Tab" % delay

        # A selector says its value on arrival, before what to do there.
        press(KEY_T, control=True)
        spoken.expect(["ピンディス機種、ブレイルノートBN40A", MODEL_PROMPT])
        assert combos["ピンディス機種"].description == ""
        press(TAB)
        spoken.expect(["通信速度、9600", SPEED_PROMPT])
        press(ESCAPE)
        spoken.expect(["9600", INPUT_PROMPT])

        # A screen reader that the desktop's flag does not know of (started
        # by hand): a client that follows the focus. The prompts are left
        # to it.
        def follow(event):
            pass
        pyatspi.Registry.registerEventListener(follow, "object:state-changed:focused")
        time.sleep(0.5)
        press(KEY_T, control=True)
        press(TAB)
        press(ESCAPE)
        spoken.expect(["9600"], absent=PROMPTS)
        pyatspi.Registry.deregisterEventListener(follow, "object:state-changed:focused")
        time.sleep(0.5)
        press(KEY_T, control=True)
        spoken.expect([MODEL_PROMPT])
        press(ESCAPE)
        spoken.expect([INPUT_PROMPT])

        # Characters beyond the Basic Multilingual Plane are one character
        # each, as AT-SPI counts: the whole text is read, every offset and
        # the caret (also in its events) stay on their characters.
        text = "𠮷野家😀です"
        input_box.queryEditableText().setTextContents(text)
        reader = input_box.queryText()
        wait_for("the text beyond the BMP", lambda: reader.getText(0, -1) == text)
        assert reader.characterCount == len(text), reader.characterCount
        assert [reader.getText(k, k + 1) for k in range(len(text))] == list(text)
        assert [reader.getTextAtOffset(k, pyatspi.TEXT_BOUNDARY_CHAR) for k in range(len(text))] == \
            [(c, k, k + 1) for k, c in enumerate(text)]
        carets = []

        def caret_moved(event):
            carets.append(event.detail1)
        pyatspi.Registry.registerEventListener(caret_moved, "object:text-caret-moved")
        time.sleep(0.3)
        for key in (HOME, RIGHT, RIGHT, RIGHT, RIGHT, END):
            press(key)

        def caret_events():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            return carets[-1:] == [len(text)] and carets
        wait_for("the caret's events", caret_events, timeout=10)
        pyatspi.Registry.deregisterEventListener(caret_moved, "object:text-caret-moved")
        assert carets[-6:] == [0, 1, 2, 3, 4, 6], carets
        assert reader.caretOffset == len(text)
        reader.setCaretOffset(3)
        assert reader.caretOffset == 3
        assert reader.getTextAtOffset(reader.caretOffset, pyatspi.TEXT_BOUNDARY_CHAR) == ("😀", 3, 4)
        window_log.flush()
        with open(os.path.join(root, "sorelume.log"), encoding="utf-8", errors="replace") as log:
            assert "out of range" not in log.read()

        # Ctrl+Q right after a conversion with a notice: the last words are
        # heard before the window ends.
        input_box.queryEditableText().setTextContents("")
        text = "てんé"
        input_box.queryEditableText().insertText(0, text, len(text))
        wait_for("the typed text", lambda: input_box.queryText().characterCount == 3)
        press(RETURN)
        press(KEY_Q, control=True)
        spoken.expect(["てん〓", "シフトJISにない1文字（U+00E9）を〓に置き換えました", "終了"])
        assert program.wait(timeout=10) == 0

        orca_pass(desktop, program_folder, spoken, window_log)
    finally:
        desktop.stop()


def orca_pass(desktop, program_folder, spoken, window_log):
    """Orca reads the window; nothing is said twice."""
    orca = shutil.which("orca")
    if orca is None:
        print("orca pass skipped: orca is not installed")
        return
    prefs = os.path.join(desktop.root, "orca")
    os.makedirs(prefs)
    reader = desktop.start([orca, "--replace", "-u", prefs, "-e", "speech", "-d", "braille"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("Orca to speak", lambda: reader.poll() is not None or len(spoken.lines()) > spoken.read_up_to,
                 timeout=30)
    except AssertionError:
        print("orca pass skipped: orca did not start")
        return
    if reader.poll() is not None:
        print("orca pass skipped: orca ended with %d" % reader.returncode)
        return
    time.sleep(2)

    def said_once(what, act, settle=3.0):
        start = len(spoken.lines())
        act()
        time.sleep(settle)
        said = spoken.lines()[start:]
        print("with Orca, %s: %r" % (what, said))
        repeated = [text for text in said if said.count(text) > 1]
        assert not repeated, "said twice: %r" % repeated
        mine = [text for text in said if text in PROMPTS]
        assert not mine, "Sorelume said what Orca says: %r" % mine
        return said

    # The port's message box at start: Orca reads it, Sorelume does not.
    with open(os.path.join(program_folder, "Sorelume.ini"), "w") as ini:
        ini.write("/nonexistent/tty\n9600\n1\n")
    program = None

    def start_program():
        nonlocal program
        program = desktop.start([os.path.join(program_folder, "sorelume")], stdout=window_log,
                                stderr=subprocess.STDOUT)
        wait_for("the message box", lambda: find(
            application("Sorelume", program.pid), lambda a: a.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)))
    said_once("the message box at start", start_program)
    app = application("Sorelume", program.pid)
    box = find(app, lambda a: a.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG))
    find(box, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON).queryAction().doAction(0)
    frame = wait_for("the main window", lambda: find(
        app, lambda a: a.getRole() == pyatspi.ROLE_FRAME and a.name == "Sorelume"))
    wait_for("the input box's focus", lambda: find(frame, lambda a: a.getState().contains(pyatspi.STATE_FOCUSED)))
    time.sleep(3)

    def first_line_after(act, predicate, timeout=10.0):
        start = len(spoken.lines())
        began = time.monotonic()
        act()
        wait_for("Orca's words", lambda: any(predicate(t) for t in spoken.lines()[start:]), timeout=timeout)
        return time.monotonic() - began

    said_once("Tab", lambda: press(TAB))
    said_once("Tab", lambda: press(TAB))
    said_once("Tab", lambda: press(TAB))
    said_once("Tab to the model selector", lambda: press(TAB))
    speed = said_once("Tab to the speed selector", lambda: press(TAB))
    assert any("9600" in text for text in speed), "Orca did not say the speed selector's value"
    said_once("Escape", lambda: press(ESCAPE))
    press(F1)
    time.sleep(1.0)
    delay = first_line_after(lambda: press(TAB), lambda t: "点字" in t)
    print("with Orca, words for the Tab heard %.2f s after F1, then Tab" % delay)
    assert delay <= HEARD_WITHIN + 1.0, "Orca spoke %.2f s after the Tab" % delay
    program.terminate()
    program.wait(timeout=10)
    reader.terminate()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if pyatspi is None:
        missing.append("python3-pyatspi")
    if first_existing(BUS_LAUNCHERS) is None:
        missing.append("at-spi-bus-launcher")
    if first_existing(GENERIC_MODULES) is None:
        missing.append("sd_generic")
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        return SKIP
    root = tempfile.mkdtemp(prefix="sorelume-desktop-")
    try:
        run(sys.argv[1], root)
    except Exception:
        for name in ("spoken.log", "sorelume.log"):
            path = os.path.join(root, name)
            if os.path.exists(path):
                print("--- " + name)
                print(open(path, encoding="utf-8", errors="replace").read())
        raise
    finally:
        if not os.environ.get("SORELUME_KEEP_DESKTOP"):
            shutil.rmtree(root, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
