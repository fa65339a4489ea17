"""Debian's Chromium on the private desktop, its accessibility forced on, as
Orca reads the page in it (page_speech.py)."""

import json
import os

from devtools import CHROMIUM, QUIET, SANDBOX
from page_speech import CAPABILITIES, SCENARIOS, SpokenPage  # noqa: F401


class ChromiumSpoken(SpokenPage):
    BROWSER = "Chromium"

    def _command(self, url, profile, env):
        # Nothing of its own to say (QUIET), a page in a language the user
        # reads.
        argv = [CHROMIUM, "--force-renderer-accessibility", "--user-data-dir=" + profile, "--accept-lang=ru,en",
                "--window-position=0,0", "--window-size=900,700"] + QUIET
        # Chromium 156 still offers it with the Translate feature off: the
        # profile's own setting keeps it quiet.
        os.makedirs(os.path.join(profile, "Default"), exist_ok=True)
        with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
            json.dump({"translate": {"enabled": False}}, f)
        env.update(HOME=profile, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile)
        return argv + SANDBOX + [url], env


def make(program, desktop):
    return ChromiumSpoken(program, desktop)
