"""What Linux's /proc says about a process: its memory, its parent, its CPU
time and how often it has been woken. The tests and the benchmarks read a
process through these alone."""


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
