"""The measuring side of bench/compare-peers. The large page: each lister several times on a
file and on a page served from 127.0.0.1, median wall and CPU time and peak resident memory.
Everyday pages: the real test pages and a one-line page, each listed by every lister in turn,
with the medians and a verdict per page on whether listlinks is the fastest.

    compare_peers.py MEASURE_RUN LISTLINKS GUMBO_LISTER LARGE_PAGE RUNS PAGES_DIR EVERYDAY_RUNS

A count of 0 skips its run. Exits 1 when listlinks is not the fastest on some everyday page."""

import functools
import glob
import http.server
import os
import statistics
import subprocess
import sys
import tempfile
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

PYTHON = "/usr/bin/python3"
ONE_LINE_PAGE = "<a href=x>\n"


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


def take_turns(measure_run, listers, runs):
    """Each lister's samples. The listers take turns, run after run, so that a slower spell of
    a shared machine falls on all of them alike."""
    samples = {name: [] for name in listers}
    for _ in range(runs):
        for name, (command, stdin_path) in listers.items():
            samples[name].append(measure(measure_run, command, stdin_path))
    return samples


def ratio(value, base):
    return "%.2f" % (value / base) if base > 0 else "-"


def serve(path):
    directory, name = os.path.split(os.path.abspath(path))

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/%s" % (server.server_address[1], name)


def large_page_run(measure_run, listlinks, page, runs):
    server, url = serve(page)
    fetch = ["curl", "-s", "--noproxy", "*", url]
    cases = {
        "file": {
            "listlinks": ([listlinks, page], None),
            "pup": (["pup", "a attr{href}"], page),
            "python3-lxml": ([PYTHON, "-c", LXML_LISTER, page], None),
        },
        "server": {
            "listlinks": ([listlinks, url], None),
            "pup": (["bash", "-c", "%s | pup 'a attr{href}'" % " ".join("'%s'" % a for a in fetch)], None),
            "python3-lxml": (["bash", "-c", "%s | %s -c '%s'" % (
                " ".join("'%s'" % a for a in fetch), PYTHON, LXML_LISTER.replace("'", "'\\''"))], None),
        },
    }
    print("page: %s (%.1f MB), %d runs each" % (page, os.path.getsize(page) / 1e6, runs))
    # CPU time beside wall time: on a shared machine it is the steadier of the two. "pair x":
    # the median of the turns' own wall ratios, which a machine's speed drifting from turn to
    # turn leaves alone.
    print("%-7s %-13s %9s %9s %9s %8s %8s %8s %9s" % ("source", "lister", "wall s", "cpu s",
                                                      "peak MB", "wall x", "pair x", "cpu x",
                                                      "memory x"))
    for source, listers in cases.items():
        samples = take_turns(measure_run, listers, runs)
        results = {}
        for name, runs_of_lister in samples.items():
            results[name] = (statistics.median(s[0] for s in runs_of_lister),
                             statistics.median(s[1] for s in runs_of_lister),
                             max(s[2] for s in runs_of_lister) / 1024)
        base_wall, base_cpu, base_memory = results["listlinks"]
        for name, (wall, cpu, megabytes) in results.items():
            paired = statistics.median(
                own[0] / base[0] for own, base in zip(samples[name], samples["listlinks"]))
            print("%-7s %-13s %9.3f %9.3f %9.1f %8.2f %8.2f %8.2f %9.2f" % (
                source, name, wall, cpu, megabytes, wall / base_wall, paired, cpu / base_cpu,
                megabytes / base_memory))
    server.shutdown()


def everyday_run(measure_run, listlinks, gumbo_lister, pages_dir, runs):
    """Whether listlinks' median wall time is below every peer's on every page."""
    pages = sorted(glob.glob(os.path.join(pages_dir, "*.html")))
    if not pages:
        print("everyday pages: the real pages are skipped, %s %s; only the one-line page is "
              "listed" % (pages_dir, "holds no *.html" if os.path.isdir(pages_dir) else "is absent"))
    with tempfile.TemporaryDirectory() as scratch:
        one_line = os.path.join(scratch, "one-line.html")
        with open(one_line, "w") as out:
            out.write(ONE_LINE_PAGE)
        pages.append(one_line)

        floor = take_turns(measure_run, {"true": (["/bin/true"], None)}, runs)["true"]
        print("everyday pages: %d runs each, in turn; medians; x: to listlinks; floor of the "
              "measure: /bin/true reads %.2f ms wall, %.1f MB peak" % (
                  runs, statistics.median(s[0] for s in floor) * 1e3,
                  statistics.median(s[2] for s in floor) / 1024))
        print("%-23s %-13s %9s %9s %9s %8s %8s %9s" % ("page", "lister", "wall ms", "cpu ms",
                                                      "peak MB", "wall x", "cpu x", "memory x"))
        all_fastest = True
        for page in pages:
            name = "one-line page" if page == one_line else os.path.basename(page)
            listers = {
                "listlinks": ([listlinks, page], None),
                "pup": (["pup", "a attr{href}"], page),
                "gumbo": ([gumbo_lister, page], None),
                "python3-lxml": ([PYTHON, "-c", LXML_LISTER, page], None),
            }
            results = {}
            for lister, samples in take_turns(measure_run, listers, runs).items():
                results[lister] = tuple(statistics.median(s[i] for s in samples) for i in range(3))
            base_wall, base_cpu, base_memory = results["listlinks"]
            for lister, (wall, cpu, kilobytes) in results.items():
                print("%-23s %-13s %9.2f %9.2f %9.1f %8s %8s %9s" % (
                    name, lister, wall * 1e3, cpu * 1e3, kilobytes / 1024, ratio(wall, base_wall),
                    ratio(cpu, base_cpu), ratio(kilobytes, base_memory)))
            peers = {lister: wall for lister, (wall, _, _) in results.items() if lister != "listlinks"}
            slower = [lister for lister, wall in peers.items() if wall <= base_wall]
            fastest_peer = min(peers, key=peers.get)
            if slower:
                all_fastest = False
                print("verdict %s: NO, listlinks' median wall %.2f ms is not below %s" % (
                    name, base_wall * 1e3, ", ".join(
                        "%s's %.2f ms" % (lister, peers[lister] * 1e3) for lister in slower)))
            else:
                print("verdict %s: yes, listlinks' median wall %.2f ms is below every peer's "
                      "(nearest: %s, %.2f ms)" % (name, base_wall * 1e3, fastest_peer,
                                                  peers[fastest_peer] * 1e3))
    return all_fastest


def main():
    if len(sys.argv) != 8:
        raise SystemExit(__doc__)
    measure_run, listlinks, gumbo_lister, large_page, runs, pages_dir, everyday_runs = sys.argv[1:]
    if int(runs) > 0:
        large_page_run(measure_run, listlinks, large_page, int(runs))
    all_fastest = True
    if int(everyday_runs) > 0:
        if int(runs) > 0:
            print()
        all_fastest = everyday_run(measure_run, listlinks, gumbo_lister, pages_dir,
                                   int(everyday_runs))
    sys.exit(0 if all_fastest else 1)


if __name__ == "__main__":
    main()
