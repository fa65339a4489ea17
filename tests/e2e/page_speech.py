"""What a blind user has of the page: a browser on the private desktop, not
headless, with its accessibility on, started after Orca (orca.py) with the
site's address, as a person opens it; real keys from the X server's
keyboard, which Orca hears and echoes; and nothing read of the page but
what Orca says. The drivers of this kind (chromium_orca, firefox_orca)
give a subclass's browser command line and run only the scenarios of
web_speech_scenarios.py:

    run.py --driver firefox_orca --program build/web/site --group speech
"""

import shutil
import subprocess
import tempfile

import orca
import wait
import x11
from browser import ServedPage
from desktop import die_with_parent
from driver import Screen

CAPABILITIES = frozenset({"speaks-the-page"})
SCENARIOS = ["web_speech_scenarios"]


class SpokenPage(orca.Listener, ServedPage):
    """The page as Orca says it. A subclass gives BROWSER, its name, and
    _command(url, profile, env): the browser's command line and
    environment."""

    CAPABILITIES = CAPABILITIES
    BROWSER = None

    def __init__(self, program, desktop):
        super().__init__(program, desktop)
        self.profile = None

    def _command(self, url, profile, env):
        raise NotImplementedError

    def start(self, args=(), env=None, cwd=None, screen=Screen()):
        if self.reader is None:
            raise AssertionError("%s: the page is only listened to here: start the screen reader first"
                                 % self.BROWSER)
        url = self._serve()
        self.profile = tempfile.mkdtemp(prefix="fibre-speech-")
        argv, run_env = self._command(url, self.profile, dict(env or self.desktop.program_env()))
        self.proc = subprocess.Popen(argv, env=run_env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True,
                                     preexec_fn=die_with_parent)

    def key(self, keysym):
        x11.key_as_typed(keysym)

    def wait_speech(self, text=None, timeout=10):
        """Waits for Orca to say what the last action made it say (with
        `text` in it, when given), for a while at most."""
        self.reader.settle(text, quiet=0.8, timeout=timeout)

    def screenshot(self, path):
        x11.screenshot(path)

    def stop(self):
        try:
            self.stop_screen_reader()
        finally:
            if self.proc is not None:
                wait.end_group(self.proc, 10)
            self._stop_serving()
            if self.profile:
                shutil.rmtree(self.profile, ignore_errors=True)
                self.profile = None
