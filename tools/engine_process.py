"""What the timing tools share: reading an engine's output up to a line, and its resident memory."""


def read_until(stream, marker):
    while True:
        line = stream.readline()
        if not line:
            raise RuntimeError("engine ended before printing %r" % marker)
        if line.startswith(marker):
            return


def vmrss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
