"""How the end-to-end harness waits for something to happen: it looks again
and again until the answer comes, or fails naming what it waited for, so
that a loaded machine makes a run slower, not flaky. The timeouts are upper
bounds for a program that works; FIBRE_E2E_SLOWER stretches them."""

import os
import signal
import subprocess
import time

# For a program that runs several times slower than it does on its own
# (under valgrind): every wait for it may take that many times as long.
SLOWER = float(os.environ.get("FIBRE_E2E_SLOWER", "1"))


def _poll(read, timeout, interval, retry_on):
    end = time.monotonic() + timeout * SLOWER
    last_error = None
    while True:
        try:
            got = read()
            if got:
                return got, None
        except retry_on as e:
            last_error = e
        if time.monotonic() > end:
            return None, last_error
        time.sleep(interval)


def poll(read, timeout, interval=0.05):
    """Calls read() until it returns something true and returns that; None
    when `timeout` seconds pass first."""
    return _poll(read, timeout, interval, ())[0]


def until(what, read, timeout, interval=0.05, retry_on=(), error=AssertionError):
    """As poll(), but raises `error` naming `what` when the time is up. An
    exception of a type in `retry_on` counts as not yet (an object going
    away under the look); the last one is named in the failure."""
    got, last_error = _poll(read, timeout, interval, retry_on)
    if got:
        return got
    msg = "timed out after %.1fs waiting for %s" % (timeout * SLOWER, what)
    if last_error is not None:
        msg += " (last error: %s)" % getattr(last_error, "message", last_error)
    raise error(msg)


def until_equal(what, read, want, timeout=3.0, interval=0.05):
    """Waits for read() to give `want`; the failure names the last value."""
    seen = []

    def equal():
        seen[:] = [read()]
        return seen[0] == want
    if not poll(equal, timeout, interval):
        raise AssertionError("%s: expected %r, still %r after %.1fs" % (what, want, seen[0], timeout * SLOWER))


def stays(read, duration, interval=0.05):
    """True when read() is true at every look for `duration` seconds."""
    end = time.monotonic() + duration
    while time.monotonic() < end:
        if not read():
            return False
        time.sleep(interval)
    return bool(read())


def steady(what, read, hold, timeout, interval=0.1, error=AssertionError):
    """Waits for read() to give the same value for `hold` seconds and
    returns that value; raises `error` when it still changes after
    `timeout` seconds."""
    end = time.monotonic() + timeout
    last, since = read(), time.monotonic()
    while True:
        time.sleep(interval)
        now = read()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= hold:
            return now
        if time.monotonic() > end:
            raise error("%s still change after %.1fs" % (what, timeout))


def end_group(process, timeout):
    """Asks a process that leads a process group of its own (started in a
    session of its own) to end, with all it started, and kills the group
    when the process has not ended after `timeout` seconds."""
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def exit_or_kill(process, timeout):
    """Waits up to `timeout` seconds for a process that was asked to end (a
    subprocess.Popen) and kills it when it has not ended by then."""
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
