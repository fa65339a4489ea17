"""Debian's Firefox ESR, headless, driven over WebDriver BiDi: JSON messages
on a websocket to the browser's own remote agent, which listens on a port
of the loopback address that the browser picks itself and names on its
standard error.

    with Firefox() as fx:
        context = fx.call("browsingContext.getTree")["contexts"][0]["context"]
        fx.call("browsingContext.navigate", context=context, url=..., wait="complete")

Events the session subscribed to are kept until read with take_events();
every call raises BrowserError when the browser answers with an error, dies,
or does not answer in time. The websocket is the few parts of it that one
client on the loopback address needs: the opening handshake, masked text
frames out, unmasked text frames (possibly fragmented) and pings in."""

import base64
import hashlib
import json
import os
import re
import select
import socket
import struct
import subprocess
import tempfile
import time

import wait
from browser import BrowserError, Session

FIREFOX = "/usr/bin/firefox-esr"

# Nothing in the background that would ask the network or show a page of
# its own; the remote agent sets most of the rest itself.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
}


def local_value(value):
    """A JSON value as the protocol takes it for an argument of a function
    run in the page."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local_value(v) for v in value]}
    return {"type": "object", "value": [[k, local_value(v)] for k, v in value.items()]}


class _CrashedAtStart(BrowserError):
    pass


class _Socket:
    """A websocket client over one TCP connection."""

    def __init__(self, host, port, path, timeout):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n"
                           % (path, host, port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BrowserError("the browser closed the websocket during its handshake")
            head += chunk
        head, self._buffer = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        if " 101 " not in lines[0] + " ":
            raise BrowserError("the browser refused the websocket: %s" % lines[0])
        accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode())
                                  .digest()).decode()
        headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}
        if headers.get("sec-websocket-accept") != accept:
            raise BrowserError("the browser's websocket handshake does not answer our key")
        self._message = b""

    def send(self, text, opcode=1):
        data = text.encode() if isinstance(text, str) else text
        n = len(data)
        if n < 126:
            head = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
        elif n < 1 << 16:
            head = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            head = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
        # A client masks every frame it sends.
        mask = os.urandom(4)
        body = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(head + mask + body)

    def _read(self, n, end):
        while len(self._buffer) < n:
            left = None if end is None else end - time.monotonic()
            if left is not None and (left <= 0 or not select.select([self.sock], [], [], left)[0]):
                return None
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise BrowserError("the browser closed the websocket")
            self._buffer += chunk
        data, self._buffer = self._buffer[:n], self._buffer[n:]
        return data

    def receive(self, end):
        """The next whole text message, or None when none came by `end`."""
        while True:
            head = self._read(2, end)
            if head is None:
                return None
            fin, opcode, n = head[0] & 0x80, head[0] & 0x0F, head[1] & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._read(2, None))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._read(8, None))[0]
            payload = self._read(n, None) if n else b""
            if opcode == 8:
                raise BrowserError("the browser closed the websocket")
            if opcode == 9:
                self.send(payload, opcode=10)
                continue
            if opcode in (0, 1, 2):
                self._message += payload
                if fin:
                    message, self._message = self._message, b""
                    return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def write_preferences(profile, preferences):
    """Gives a Firefox profile these preferences ({name: value}) as its
    user.js, which Firefox reads as it starts."""
    with open(os.path.join(profile, "user.js"), "w") as f:
        for k, v in preferences.items():
            f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))


class Firefox(Session):
    CLOSE = "browser.close"

    def __init__(self, env, timeout=10.0, preferences=None):
        super().__init__(timeout)
        self.env = env
        self.preferences = dict(PREFERENCES, **(preferences or {}))
        self.ws = None
        self.version = None
        self._events = []
        self._log = None

    def start(self):
        """Starts the browser on a blank page. Once in a while on a loaded machine
        Firefox has crashed (SIGSEGV) while starting, before it listened:
        that start is said so on stdout, and made once more."""
        try:
            self._start()
        except _CrashedAtStart as e:
            print("Firefox crashed while starting (%s); starting it once more" % e, flush=True)
            self.close()
            self._start()

    def _start(self):
        # A profile of its own each time: nothing of an earlier run (a
        # service worker, a cache) is there when the page loads.
        self.profile = tempfile.mkdtemp(prefix="fibre-firefox-")
        write_preferences(self.profile, self.preferences)
        self._log = open(os.path.join(self.profile, "stderr.log"), "w+")
        argv = [FIREFOX, "--headless", "--remote-debugging-port=0", "--profile", self.profile, "--no-remote",
                "--new-instance"]
        env = dict(self.env, HOME=self.profile, XDG_CONFIG_HOME=self.profile, XDG_CACHE_HOME=self.profile,
                   MOZ_CRASHREPORTER_DISABLE="1")
        self.proc = subprocess.Popen(argv + ["about:blank"], env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._log, start_new_session=True)
        # "WebDriver BiDi listening on ws://127.0.0.1:PORT"
        found = wait.until("Firefox to name its WebDriver BiDi port", self._port, 30, error=BrowserError)
        self.ws = _Socket("127.0.0.1", found, "/session", self.timeout)
        reply = self.call("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
        self.version = reply["capabilities"]["browserVersion"]

    def _port(self):
        with open(self._log.name) as f:
            log = f.read()
        if self.proc.poll() is not None:
            raise _CrashedAtStart("exit %s; it wrote: %s" % (self.proc.returncode, log.strip()[-600:]))
        m = re.search(r"WebDriver BiDi listening on ws://[^:]+:(\d+)", log)
        return int(m.group(1)) if m else None

    def _connected(self):
        return self.ws is not None

    def _disconnect(self):
        if self.ws:
            self.ws.close()
            self.ws = None
        if self._log:
            self._log.close()
            self._log = None

    def _send(self, msg):
        self.ws.send(json.dumps(msg))

    def _receive(self, end, what):
        raw = self.ws.receive(end)
        if raw is None:
            raise BrowserError("%s: no answer from the browser" % what)
        return json.loads(raw)

    def _keep_event(self, msg):
        if msg.get("type") != "event":
            return False
        self._events.append((msg["method"], msg.get("params", {})))
        return True

    def _error(self, msg):
        return "%s: %s" % (msg.get("error"), msg.get("message")) if msg.get("type") == "error" else None

    def take_events(self):
        """Events that came with the answers read so far, and any waiting."""
        while self.ws:
            raw = self.ws.receive(time.monotonic())
            if raw is None:
                break
            self._keep_event(json.loads(raw))
        got, self._events = self._events, []
        return got
