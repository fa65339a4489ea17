"""Debian's Firefox ESR on the private desktop, as Orca reads the page in it
(page_speech.py); Firefox turns its accessibility on for the screen reader
that runs."""

from bidi import FIREFOX, PREFERENCES, write_preferences
from page_speech import CAPABILITIES, SCENARIOS as SPOKEN, SpokenPage  # noqa: F401

# The spoken page's scenarios, and what Firefox alone says.
SCENARIOS = SPOKEN + ["firefox_orca_scenarios"]

# No first-run or welcome page, and no session to restore.
FIRST_RUN = {"browser.aboutwelcome.enabled": False, "trailhead.firstrun.didSeeAboutWelcome": True,
             "browser.startup.page": 0, "browser.sessionstore.resume_from_crash": False}


class FirefoxSpoken(SpokenPage):
    BROWSER = "Firefox"

    def _command(self, url, profile, env):
        write_preferences(profile, dict(PREFERENCES, **FIRST_RUN))
        env.update(HOME=profile, XDG_CONFIG_HOME=profile, XDG_CACHE_HOME=profile, MOZ_CRASHREPORTER_DISABLE="1")
        return [FIREFOX, "--profile", profile, "--no-remote", "--new-instance", url], env


def make(program, desktop):
    return FirefoxSpoken(program, desktop)
