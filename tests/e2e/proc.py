"""What Linux's /proc says about a process: its memory, its parent, its CPU
time and how often it has been woken, its executable, command line and
environment, and which processes there are. The tests and the benchmarks
read a process through these alone."""

import os


def pids():
    """The ids of the processes there are now."""
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def _status(path):
    with open(path) as f:
        return dict(line.split(":", 1) for line in f if ":" in line)


def rss_kb(pid):
    """The resident set size, in KiB (VmRSS)."""
    return int(_status("/proc/%d/status" % pid)["VmRSS"].split()[0])


def parent(pid):
    """The parent's process id, or 0 once the process is gone."""
    try:
        return int(_status("/proc/%d/status" % pid)["PPid"])
    except OSError:
        return 0


def wakeups(pid):
    """How often the process's main thread has been woken so far."""
    fields = _status("/proc/%d/task/%d/status" % (pid, pid))
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


def stat(pid):
    """The state letter, the CPU time used (user and system, in clock
    ticks) and the start time (in clock ticks since boot). Read without
    reaping the process, so that an ended one still shows."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rpartition(")")[2].split()
    return fields[0], int(fields[11]) + int(fields[12]), int(fields[19])


def exe(pid):
    """The path of the process's executable; OSError once it is gone."""
    return os.readlink("/proc/%d/exe" % pid)


def cmdline(pid):
    """The process's command line as it stands (a program may rewrite it):
    its arguments, each ended by a NUL byte."""
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read()


def environ(pid):
    """The environment the process started with: {name: value}."""
    with open("/proc/%d/environ" % pid, "rb") as f:
        pairs = (v.decode(errors="replace").partition("=") for v in f.read().split(b"\0") if v)
        return {name: value for name, _, value in pairs}
