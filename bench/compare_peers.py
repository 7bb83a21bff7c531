"""The measuring side of bench/compare-peers: runs each lister several times on a file and on
a page served from 127.0.0.1, and reports median wall and CPU time and peak resident memory."""

import functools
import http.server
import os
import statistics
import subprocess
import sys
import threading

# The same rules as listlinks: the attribute each tag names, in document order, dropping
# fragment and .cgi links, first occurrences only.
LXML_LISTER = r'''
import sys
import lxml.html
RULES = {"frame": "src", "iframe": "src", "body": "background", "link": "href",
         "script": "src", "a": "href", "img": "src"}
data = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else sys.stdin.buffer.read()
seen, out = set(), []
for element in lxml.html.document_fromstring(data).iter():
    attribute = RULES.get(element.tag) if isinstance(element.tag, str) else None
    value = element.get(attribute) if attribute else None
    if value and not value.startswith("#") and ".CGI" not in value.upper():
        for line in value.splitlines() or [""]:
            if line not in seen:
                seen.add(line)
                out.append(line)
sys.stdout.write("".join(line + "\n" for line in out))
'''


def measure(measure_run, command, stdin_path=None):
    """Wall seconds, CPU seconds and peak resident kilobytes of one run (children included).
    Measured by measure_run, whose own size is the floor of the peak: a child spawned from
    this Python process would count its ~10 MB."""
    helper = [measure_run] + (["-i", stdin_path] if stdin_path else []) + command
    report = subprocess.run(helper, check=True, stdout=subprocess.PIPE, text=True).stdout
    wall, user, system, maxrss, exit_code = report.split()
    if int(exit_code) not in (0, 1):
        raise SystemExit("failed (exit %s): %s" % (exit_code, " ".join(command)))
    return float(wall), float(user) + float(system), int(maxrss)


def serve(path):
    directory, name = os.path.split(os.path.abspath(path))

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/%s" % (server.server_address[1], name)


def main():
    measure_run, listlinks, page, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    server, url = serve(page)
    fetch = ["curl", "-s", "--noproxy", "*", url]
    cases = {
        "file": {
            "listlinks": ([listlinks, page], None),
            "pup": (["pup", "a attr{href}"], page),
            "python3-lxml": (["/usr/bin/python3", "-c", LXML_LISTER, page], None),
        },
        "server": {
            "listlinks": ([listlinks, url], None),
            "pup": (["bash", "-c", "%s | pup 'a attr{href}'" % " ".join("'%s'" % a for a in fetch)], None),
            "python3-lxml": (["bash", "-c", "%s | /usr/bin/python3 -c '%s'" % (
                " ".join("'%s'" % a for a in fetch), LXML_LISTER.replace("'", "'\\''"))], None),
        },
    }
    print("page: %s (%.1f MB), %d runs each" % (page, os.path.getsize(page) / 1e6, runs))
    # CPU time beside wall time: on a shared machine it is the steadier of the two.
    print("%-7s %-13s %9s %9s %9s %8s %8s %9s" % ("source", "lister", "wall s", "cpu s",
                                                 "peak MB", "wall x", "cpu x", "memory x"))
    for source, listers in cases.items():
        # The listers take turns, run after run, so that a slower spell of a shared machine
        # falls on all of them alike.
        samples = {name: [] for name in listers}
        for _ in range(runs):
            for name, (command, stdin_path) in listers.items():
                samples[name].append(measure(measure_run, command, stdin_path))
        results = {}
        for name, runs_of_lister in samples.items():
            results[name] = (statistics.median(s[0] for s in runs_of_lister),
                             statistics.median(s[1] for s in runs_of_lister),
                             max(s[2] for s in runs_of_lister) / 1024)
        base_wall, base_cpu, base_memory = results["listlinks"]
        for name, (wall, cpu, megabytes) in results.items():
            print("%-7s %-13s %9.3f %9.3f %9.1f %8.2f %8.2f %9.2f" % (
                source, name, wall, cpu, megabytes, wall / base_wall, cpu / base_cpu,
                megabytes / base_memory))
    server.shutdown()


if __name__ == "__main__":
    main()
