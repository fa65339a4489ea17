"""What every browser's driver shares, whatever protocol it speaks: the
error a browser's protocol reports (BrowserError), and the static file
server the site is served from on the loopback address (Site), as any
static file server would serve it."""

import functools
import http.server
import socket
import threading


class BrowserError(RuntimeError):
    """The browser answered with an error, died, or did not answer in time."""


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


class Site:
    """A static file server for one folder on 127.0.0.1, on a port it picks:
    at its root, and also under each sub-path of `under` ("a/b/"). With
    cache_seconds it lets browsers keep what it sends for that long, as
    many hosts do. `folder` may be changed while it serves: a new release
    deployed; `folders` gives a sub-path a folder of its own, a release
    deployed to that copy alone. `served` lists the paths asked for, in
    order."""

    def __init__(self, folder, under=(), cache_seconds=None):
        self.folder = folder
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

    def close(self):
        """Stops serving: no new connection, and none of those open goes on,
        such as one the browser opened ahead for a request to come."""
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
