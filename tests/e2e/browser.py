"""What every browser's driver shares, whatever protocol it speaks: the
error a browser's protocol reports (BrowserError), a browser run as a
session of calls and their answers (Session), the static file server the
site is served from on the loopback address (Site), as any static file
server would serve it, and a driver of the page it serves (ServedPage)."""

import functools
import gzip
import http.server
import os
import posixpath
import shutil
import socket
import threading
import time
import urllib.parse

import wait
from driver import Driver


class BrowserError(RuntimeError):
    """The browser answered with an error, died, or did not answer in time."""


class Session:
    """A browser that this process started (proc) with a profile folder of
    its own (profile), driven by calls of its protocol, each answered by a
    message of the same id; the events that come meanwhile are kept. Used as
    a context manager, it starts and closes the browser. A subclass gives
    start(), CLOSE (the protocol's method that ends the browser), and how a
    message goes out (_send) and comes in (_receive), whether one is an event
    (_keep_event) or an error (_error), and what is left to let go once the
    browser has ended (_disconnect)."""

    CLOSE = None

    def __init__(self, timeout):
        self.timeout = timeout
        self.profile = None
        self.proc = None
        self._next_id = 0

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        raise NotImplementedError

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def close(self):
        """Asks the browser to end, kills it if it does not, and removes its
        profile."""
        if self.proc is not None:
            if self.alive() and self._connected():
                try:
                    self.call(self.CLOSE, timeout=3.0)
                except BrowserError:
                    pass
            wait.exit_or_kill(self.proc, 5)
            self.proc = None
        self._disconnect()
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def call(self, method, timeout=None, **params):
        return self._call(method, timeout, params)

    def _call(self, method, timeout, params, **envelope):
        """Sends the call (with the protocol's other fields of a message,
        `envelope`) and gives its answer's result."""
        self._next_id += 1
        try:
            self._send(dict(envelope, id=self._next_id, method=method, params=params))
        except OSError as e:
            raise BrowserError("%s: the browser is gone (%s)" % (method, e))
        end = time.monotonic() + (timeout or self.timeout)
        while True:
            msg = self._receive(end, method)
            if self._keep_event(msg):
                continue
            if msg.get("id") == self._next_id:
                error = self._error(msg)
                if error is not None:
                    raise BrowserError("%s: %s" % (method, error))
                return msg.get("result", {})

    def _connected(self):
        return True

    def _send(self, msg):
        """Sends the message (a dict) as the protocol wants it."""
        raise NotImplementedError

    def _receive(self, end, what):
        """The next message (a dict); BrowserError when none came by `end`."""
        raise NotImplementedError

    def _keep_event(self, msg):
        """Keeps the message if it is an event, and says whether it was."""
        raise NotImplementedError

    def _error(self, msg):
        """What the answer says went wrong, or None."""
        raise NotImplementedError

    def _disconnect(self):
        pass


class _Handler(http.server.SimpleHTTPRequestHandler):
    """Serves the site's folder as it is when asked, at the server's root
    and under each of its sub-paths."""

    def __init__(self, *args, site, **kwargs):
        self.site = site
        super().__init__(*args, directory=site.folder, **kwargs)

    def setup(self):
        super().setup()
        with self.site.lock:
            self.site.connections.add(self.connection)

    def finish(self):
        super().finish()
        with self.site.lock:
            self.site.connections.discard(self.connection)

    def do_GET(self):
        self.site.served.append(self.path)
        name = posixpath.basename(urllib.parse.urlsplit(self.path).path)
        if name in self.site.held and not self.site.go.wait(HOLD_SECONDS):
            self.send_error(504, "held back for too long")
            return
        if self.site.compress and "gzip" in self.headers.get("Accept-Encoding", ""):
            path = self.translate_path(self.path)
            if os.path.isdir(path):
                path = os.path.join(path, "index.html")
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    data = gzip.compress(f.read(), compresslevel=6)
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                return
        super().do_GET()

    def translate_path(self, path):
        self.directory = self.site.folder
        for under in self.site.under:
            if path.startswith("/" + under):
                path = "/" + path[len(under) + 1:]
                self.directory = self.site.folders.get(under, self.site.folder)
                break
        return super().translate_path(path)

    def end_headers(self):
        if self.site.cache_seconds:
            self.send_header("Cache-Control", "max-age=%d" % self.site.cache_seconds)
        super().end_headers()

    def log_message(self, *args):
        pass


# The longest a held file's answer waits for its release.
HOLD_SECONDS = 60


class Site:
    """A static file server for one folder on 127.0.0.1, on a port it picks:
    at its root, and also under each sub-path of `under` ("a/b/"). With
    cache_seconds it lets browsers keep what it sends for that long, as
    many hosts do. `folder` may be changed while it serves: a new release
    deployed; `folders` gives a sub-path a folder of its own, a release
    deployed to that copy alone. `served` lists the paths asked for, in
    order. `hold` holds back the answer for the files of those names
    until release(), as a slow network or server would send them. With
    compress it sends each file gzip-compressed to a browser that takes
    that, as most hosts do."""

    def __init__(self, folder, under=(), cache_seconds=None, compress=False):
        self.folder = folder
        self.compress = compress
        self.held = frozenset()
        self.go = threading.Event()
        self.folders = {}
        self.connections = set()  # open now, each on a thread of its own
        self.lock = threading.Lock()
        self.under = sorted(under, key=len, reverse=True)
        self.cache_seconds = cache_seconds
        self.served = []
        handler = functools.partial(_Handler, site=self)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self._thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self._thread.start()

    def hold(self, *names):
        self.go.clear()
        self.held = frozenset(names)

    def release(self):
        self.held = frozenset()
        self.go.set()

    def close(self):
        """Stops serving: no new connection, and none of those open goes on,
        such as one the browser opened ahead for a request to come."""
        self.release()
        self.server.shutdown()
        self.server.server_close()
        with self.lock:
            for connection in self.connections:
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class ServedPage(Driver):
    """A driver of the site's page in a browser that it starts (proc): the
    site's folder (the program it is given) served while it runs. A
    subclass serves it (_serve) as it starts the browser, and stops serving
    it (_stop_serving) once the browser has ended."""

    # How the site is served (Site's keywords).
    SITE = {}

    def __init__(self, program, desktop):
        self.site_dir = program
        self.desktop = desktop
        self.site = None
        self.proc = None

    def _serve(self):
        """Serves the site and gives its address."""
        self.site = Site(self.site_dir, **self.SITE)
        return self.site.url

    def _stop_serving(self):
        if self.site:
            self.site.close()
            self.site = None
