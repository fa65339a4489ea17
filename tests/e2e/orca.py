"""Orca, GNOME's screen reader, on a private desktop as a blind user has it:
its default settings in a home of its own, speaking through the
speech-dispatcher that it starts itself, whose dummy output module needs no
sound card. What Orca says is read from its debug log. Orca buffers that
log, so it is read once Orca has ended, and cut into steps at Orca's own
echo of each key it heard.

    reader = ScreenReader(desktop)
    reader.start()          # returns once Orca speaks
    ...                     # start the program; a key, then reader.settle()
    steps = reader.stop()   # [Step("", [...]), Step("tab", [...]), ...]

speech-dispatcher's protocol log, which it writes as it goes, tells when
Orca has said something and gone quiet again (settle); only the debug log
is checked."""

import fcntl
import html
import os
import re
import signal
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from typing import List

import proc
import wait
import x11
from desktop import die_with_parent

# The dummy module opens an audio device it never plays on; libao's null
# output is always there.
SPEECHD_CONF = """AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
LogDir "{logs}"
CustomLogFile "protocol" "{logs}/protocol.log"
"""

# What speech-dispatcher is given: SSML, a line of its own in its protocol log.
_SSML = re.compile(r":DATA:\|(<speak>.*?</speak>)")
_SPOKEN = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{")
_KEY_ECHO = "DEFAULT: Presenting keyboard event"
_SHUTDOWN = "ORCA: Shutting down"


class ScreenReaderError(RuntimeError):
    pass


# Orca ends at once with code 1 when another Orca of the same user runs, on
# any display of the machine: a test run's own Orcas take turns (ctest's
# RESOURCE_LOCK orca), and one of another run, or a developer's, is waited
# for a while, several speech groups' length, before the start fails.
OTHER_ORCA_WAIT = 90
# Held from the look for another Orca until this one speaks or ends, so that
# two starts at once do not both find none and both start.
_START_LOCK = os.path.join(tempfile.gettempdir(), "fibreid-e2e-orca-start.lock")


def other_orcas():
    """The pids of the Orcas of this user that run anywhere on the machine."""
    r = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                       capture_output=True, text=True, check=False)
    return [int(p) for p in r.stdout.split()]


def _describe(pids):
    found = []
    for pid in pids:
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            cmd = "(gone)"
        found.append("%d: %s" % (pid, cmd))
    return "; ".join(found)


def _wait_start_lock(lock, end):
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return
        except BlockingIOError:
            if time.monotonic() > end:
                raise ScreenReaderError("another test's Orca still starts after %ds (%s holds it)"
                                        % (OTHER_ORCA_WAIT, _START_LOCK)) from None
            time.sleep(0.2)


@dataclass
class Step:
    key: str                                  # Orca's echo of the key ("tab"); "" before the first key
    said: List[str] = field(default_factory=list)  # what Orca said after it, in order

    def text(self):
        return " ".join(self.said)


def steps_of(log):
    """The debug log's utterances, cut at each key's echo, up to Orca's own
    goodbye."""
    steps = [Step("")]
    echo_next = False
    for line in log.splitlines():
        if _SHUTDOWN in line:
            break
        if _KEY_ECHO in line:
            echo_next = True
            continue
        m = _SPOKEN.search(line)
        if not m:
            continue
        if echo_next:
            steps.append(Step(m.group(1).strip()))
            echo_next = False
        else:
            steps[-1].said.append(m.group(1).strip())
    return steps


class ScreenReader:
    def __init__(self, desktop):
        self.desktop = desktop
        self.orca = None
        self.env = None
        self.log = None
        self.protocol = None
        self._heard = 0

    def start(self, timeout=20):
        home = self.desktop.new_dir("orca-home")
        self.env = self.desktop.program_env(home)
        logs = self.desktop.new_dir("speechd-logs")
        conf = os.path.join(self.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(conf)
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF.format(logs=logs))
        self.protocol = os.path.join(logs, "protocol.log")
        self.log = os.path.join(self.desktop.new_dir("orca-log"), "debug.out")
        end = time.monotonic() + OTHER_ORCA_WAIT
        with open(_START_LOCK, "a") as lock:
            _wait_start_lock(lock, end)
            if not wait.poll(lambda: not other_orcas(), max(0, end - time.monotonic()), interval=0.2):
                others = other_orcas()
                if others:
                    raise ScreenReaderError(
                        "another Orca of this user still runs after %ds (%s), and Orca does not start "
                        "beside it: run the speech groups one at a time" % (OTHER_ORCA_WAIT, _describe(others)))
            self.orca = subprocess.Popen(["orca", "--debug-file", self.log], env=self.env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         start_new_session=True, preexec_fn=die_with_parent)
            # Orca says "Screen reader on" once it listens.
            wait.until("Orca to speak", lambda: self._said() > 0 or self.orca.poll() is not None,
                       timeout, error=ScreenReaderError)
        if self.orca.poll() is not None:
            raise ScreenReaderError("Orca ended at start with code %d (other Orcas of this user: %s)"
                                    % (self.orca.returncode, _describe(other_orcas()) or "none"))
        self.settle()

    def _spoken(self):
        """The texts speech-dispatcher has been given to speak so far, its
        markup taken out."""
        try:
            with open(self.protocol, encoding="utf-8", errors="replace") as f:
                log = f.read()
        except FileNotFoundError:
            return []
        return [html.unescape(re.sub(r"<[^>]*>", "", t)) for t in _SSML.findall(log)]

    def _said(self):
        return len(self._spoken())

    def settle(self, text=None, quiet=0.4, timeout=10):
        """Waits for Orca to say something new (that holds `text`, when
        given) and then nothing for `quiet` seconds; after `timeout` it
        returns all the same, and the steps show what was missing."""
        end = time.monotonic() + timeout * wait.SLOWER
        def heard():
            new = self._spoken()[self._heard:]
            return new and (text is None or any(text.lower() in t.lower() for t in new))
        while not heard() and time.monotonic() < end:
            time.sleep(0.05)
        last, since = self._said(), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self._said()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        self._heard = last

    def stop(self):
        """Ends Orca (and its speech-dispatcher) and returns what it said,
        step by step."""
        if self.orca is None:
            return []  # its start failed before it ran
        if self.orca.poll() is None:
            self.orca.send_signal(signal.SIGTERM)
            # Orca's handler runs once an event wakes its main loop: a
            # press of Shift, which nothing in the program answers.
            try:
                self.orca.wait(2)
            except subprocess.TimeoutExpired:
                x11.key("shift")
                try:
                    self.orca.wait(10)
                except subprocess.TimeoutExpired:
                    os.killpg(self.orca.pid, signal.SIGKILL)
                    self.orca.wait()
                    raise ScreenReaderError("Orca did not end on SIGTERM; its log is lost")
        self._stop_speech_dispatcher()
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return steps_of(f.read())
        except FileNotFoundError:
            raise ScreenReaderError("Orca wrote no debug log")

    def _stop_speech_dispatcher(self):
        # It runs as a daemon of its own, outside the desktop's processes.
        pidfile = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid",
                               "speech-dispatcher.pid")
        try:
            with open(pidfile) as f:
                pid = int(f.read().strip())
        except (FileNotFoundError, ValueError):
            return
        try:
            ours = os.path.basename(proc.exe(pid)) == "speech-dispatcher"
        except OSError:
            return  # already gone
        if ours:
            os.kill(pid, signal.SIGTERM)


class Listener:
    """What a driver that a screen reader listens to has of it: Orca started
    on its desktop (self.desktop) before the program, which it then reads
    from its start, and what it said."""

    reader = None  # Orca, while it runs

    def start_screen_reader(self):
        self.reader = ScreenReader(self.desktop)
        self.reader.start()

    def speech(self):
        """Ends Orca and gives what it said: [Step(key, [text, ...])], cut at
        its echo of each key ("tab", "return"), the first step (key "") what
        it said before any."""
        reader, self.reader = self.reader, None
        return reader.stop()

    def stop_screen_reader(self):
        """Ends Orca if it still runs (cleanup)."""
        if self.reader is not None:
            self.speech()
