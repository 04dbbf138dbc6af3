#!/usr/bin/python3
"""pindrel's benchmarks: the whole run against a do-nothing C++ program and against
xdg-desktop-menu, and reading large catalogs against `wc -l` and Debian's libinih. Every
comparison runs its commands side by side, interleaved round by round, and reports medians with
their spread (25th to 75th percentile) and the median of the per-round ratios.

Usage: bench.py BUILD_DIR [--quick] [--out DIR]   (bench/run builds and calls this)
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

import growth

SECTION_TEMPLATE = ("[Section %08d]\ntitel=Link number %d of the catalog\n"
                    "locatie=/opt/catalog/bin/program-%08d\nfolder=Catalog\\Group %04d\n"
                    "description=A catalog entry with a longer value, as catalogs carry them, "
                    "to bring each section to about a quarter of a kilobyte.\n\n")
# The whole run seeks the last section (the catalogs' is written as LAST is); the in-process
# figures alternate between the last two, so that no lookup finds the other's section kept.
LAST = "[Last Link]\ntitel=The last link\nlocatie=/bin/true\nfolder=Catalog\\Last\n"
NEXT_TO_LAST = "[Last Link A]\ntitel=A\n"


class Shape:
    """A kind of catalog that people keep: how its sections look, and the name sought last."""

    def __init__(self, name, about, section, sought, tail="", before_last=""):
        self.name, self.about = name, about
        self.section = section  # (i, rng) -> the text of section i
        self.sought = sought    # (count) -> the name of the last section, which is sought
        self.tail = tail        # the last section's line end
        self.before_last = before_last  # a section between the others and the last

    def write(self, path, mib):
        """The catalog of about `mib` MiB, the sought section last. The same bytes on every run.
        Returns the section count and the sought name."""
        rng = random.Random(mib * 1000 + len(self.name))
        size, i = 0, 0
        with open(path, "w", newline="") as f:
            chunk = []
            while size < mib << 20:
                text = self.section(i, rng)
                chunk.append(text)
                size += len(text)
                i += 1
                if len(chunk) == 4096:
                    f.write("".join(chunk))
                    chunk = []
            sought = self.sought(i)
            end = self.tail or "\n"
            f.write("".join(chunk) + self.before_last +
                    end.join(["[%s]" % sought, "titel=The last link", "locatie=/bin/true",
                              "folder=Catalog\\Last", ""]))
        return i + 1 + self.before_last.count("["), sought


def near_miss(i, rng, name="Vendor Tool 4711"):
    """A header of the sought name's length that differs from it at one place."""
    at = rng.randrange(len(name))
    other = "x" if name[at] != "x" else "y"
    return "[%s]\ntitel=Tool %d\nlocatie=/opt/tools/%d\n\n" % (name[:at] + other + name[at + 1:], i, i)


SHAPES = [
    Shape("sections", "`Section NNNNNNNN`, a name that differs at the first byte sought",
          lambda i, rng: SECTION_TEMPLATE % (i, i, i, i % 1000), lambda n: "Last Link",
          before_last=NEXT_TO_LAST),
    Shape("prefixes", "`App NNNNNNN`, the next number sought: names that differ in the last digits",
          lambda i, rng: "[App %07d]\ntitel=App %d\nlocatie=/opt/apps/%d/bin/app\n"
                         "folder=Apps\\Group %d\n\n" % (i, i, i, i % 100),
          lambda n: "App %07d" % n),
    Shape("short-lines", "12 short keys a section, LF only",
          lambda i, rng: "[Item %07d]\n" % i + "".join("k%02d=%d\n" % (k, k) for k in range(12)),
          lambda n: "Item %07d" % n),
    Shape("crlf", "CRLF, blank lines and lines of blanks between sections, blanks in the brackets",
          lambda i, rng: "[  App %d  ]\r\ntitel=App %d\r\nlocatie=C:\\Apps\\%d.exe\r\n\r\n"
                         "   \t \r\n" % (i, i, i),
          lambda n: "App %d" % n, tail="\r\n"),
    Shape("long-values", "values of 2 to 4 KiB with '[' inside them",
          lambda i, rng: "[Doc %07d]\ntitel=Doc %d\ndescription=%s\n\n" % (
              i, i, ("see [%d] and [x] " % i) * rng.randrange(120, 240)),
          lambda n: "Doc %07d" % n),
    Shape("mixed-case", "`APP NNNNNNN` sought as `app NNNNNNN`",
          lambda i, rng: "[APP %07d]\ntitel=App %d\nlocatie=/opt/%d\n\n" % (i, i, i),
          lambda n: "app %07d" % n),
    Shape("near-misses", "every header as long as the sought one, one byte different",
          near_miss, lambda n: "Vendor Tool 4711"),
]


def fresh_homes(parent, rounds, prefix=""):
    """An empty home directory for each round, as a new user has one: made before the timing."""
    for i in range(rounds):
        os.makedirs(os.path.join(parent, "%s%d" % (prefix, i)))


def percentile(values, p):
    values = sorted(values)
    k = (len(values) - 1) * p
    lo, hi = int(k), min(int(k) + 1, len(values) - 1)
    return values[lo] + (values[hi] - values[lo]) * (k - lo)


class Bench:
    def __init__(self, build, tmp):
        self.build, self.tmp = build, tmp
        self.runner = os.path.join(build, "bench", "bench_runner")

    def app(self, name, ini_text=None, ini_from=None):
        """A program folder: pindrel, its toolkit, and a pindrel.ini."""
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        for f in ("pindrel", "libstkit432.so"):
            shutil.copy2(os.path.join(self.build, "bin", f), path)
        ini = os.path.join(path, "pindrel.ini")
        if ini_text is not None:
            with open(ini, "w") as f:
                f.write(ini_text)
        return path

    def compare(self, rounds, commands, cores=None):
        """Runs `commands` ({name: (env, argv)}) interleaved; returns {name: [(s, kib)]}. A
        command whose name begins with "~" runs in its turn, untimed. With `cores`, the runs are
        held to that many of the machine's cores, as on a smaller machine."""
        allowed = sorted(os.sched_getaffinity(0))[:cores] if cores else None

        def held():
            os.sched_setaffinity(0, allowed)
        args = [self.runner, str(rounds)]
        for k, (name, (env, argv)) in enumerate(commands.items()):
            if k:
                args.append("---")
            args += [name] + ["%s=%s" % kv for kv in env.items()] + ["--"] + argv
        out = subprocess.run(args, capture_output=True, text=True, check=True,
                             preexec_fn=held if cores else None).stdout
        runs = {name: [] for name in commands if not name.startswith("~")}
        for line in out.splitlines():
            name, _, seconds, kib, status = line.split()
            if status != "0":
                sys.exit("bench: %s failed (status %s)" % (name, status))
            if name in runs:  # "~NAME": another program's doing between the runs, not timed
                runs[name].append((float(seconds), int(kib)))
        return runs


def summary(times):
    return statistics.median(times), percentile(times, 0.25), percentile(times, 0.75)


def ratio(a, b):
    """Median and spread of the per-round ratios a/b."""
    return summary([x / y for x, y in zip(a, b)])


def ms(seconds):
    return "%.3f" % (seconds * 1e3)


def paired_table(title, rounds, rows, ratio_line):
    """The report's lines for commands run side by side: medians and spread, then their ratio."""
    lines = ["### %s (%d paired rounds; ms)\n" % (title, rounds),
             "| command | median | p25 | p75 |\n|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s |" % ((name,) + tuple(map(ms, summary(times))))
              for name, times in rows]
    return lines + ["\n" + ratio_line + "\n"]


def whole_run(bench, quick, env):
    """The whole run in a fresh HOME each time, against a do-nothing C++ program."""
    app = bench.app("whole", "[Bench]\ntitel=Bench Link\nlocatie=/bin/true\n"
                             "folder=Bench Group\n")
    pindrel = [os.path.join(app, "pindrel"), "Bench"]
    noop = [os.path.join(bench.build, "bench", "noop")]
    rounds = 40 if quick else 400
    fresh_homes(os.path.join(bench.tmp, "h1"), rounds)
    runs = bench.compare(rounds, {
        "noop": (env, noop),
        "pindrel": (dict(env, HOME=os.path.join(bench.tmp, "h1", "{i}")), pindrel)})
    p = [t for t, _ in runs["pindrel"]]
    n = [t for t, _ in runs["noop"]]
    r = ratio(p, n)
    report = paired_table("The whole run", rounds,
                          [("do-nothing C++ program", n), ("pindrel, group and link", p)],
                          "pindrel / do-nothing: **%.2f×** (p25 %.2f, p75 %.2f)" % r)
    return report, [("whole run at most 2× a do-nothing C++ program", r[0] <= 2.0,
                     "%.2f×" % r[0])], pindrel


def against_xdg_desktop_menu(bench, quick, env, pindrel):
    """pindrel and xdg-desktop-menu making the same group and entry."""
    sources = os.path.join(bench.tmp, "xdg-sources")
    os.makedirs(sources)
    directory = os.path.join(sources, "pindrel-Bench_20Group.directory")
    desktop = os.path.join(sources, "pindrel-Bench_20Group-Bench_20Link.desktop")
    with open(directory, "w") as f:
        f.write("[Desktop Entry]\nType=Directory\nName=Bench Group\n")
    with open(desktop, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Bench Link\nExec=/bin/true\n")
    homes = os.path.join(bench.tmp, "h2")
    xdg_home = os.path.join(homes, "x{i}")
    rounds = 5 if quick else 30
    fresh_homes(homes, rounds, "p")
    fresh_homes(homes, rounds, "x")
    runs = bench.compare(rounds, {
        "pindrel": (dict(env, HOME=os.path.join(homes, "p{i}")), pindrel),
        "xdg": (dict(env, HOME=xdg_home, XDG_DATA_HOME=xdg_home + "/data",
                     XDG_CONFIG_HOME=xdg_home + "/config"),
                ["xdg-desktop-menu", "install", "--mode", "user", directory, desktop])})
    p = [t for t, _ in runs["pindrel"]]
    x = [t for t, _ in runs["xdg"]]
    r = ratio(x, p)
    report = paired_table("Against xdg-desktop-menu", rounds,
                          [("pindrel", p), ("xdg-desktop-menu install --mode user", x)],
                          "xdg-desktop-menu / pindrel: **%.1f×** (p25 %.1f, p75 %.1f)" % r)
    return report, [("at least 30× faster than xdg-desktop-menu", r[0] >= 30, "%.1f×" % r[0])]


def reading(bench, quick, env):
    """Reading the last section of catalogs of several sizes, against wc -l and libinih. Returns
    the report, the targets, the plot's points and the catalogs, by size."""
    sizes = [1, 4] if quick else [1, 16, 64, 256]
    tiny = bench.app("read-tiny", LAST)
    env = dict(env, HOME=os.path.join(bench.tmp, "read-home"))
    rows, plot, catalogs, targets = [], [], {}, []
    fixed = None
    for mib in sizes:
        app = bench.app("read-%d" % mib)
        catalog = catalogs[mib] = os.path.join(app, "pindrel.ini")
        sections, _ = SHAPES[0].write(catalog, mib)
        rounds = 5 if quick else max(10, 200 // mib)
        runs = bench.compare(rounds, {
            # Each settings file's links in a home of their own: an entry of [Last Link] is its
            # owner's alone.
            "pindrel": (dict(env, HOME=app + "-home"), [os.path.join(app, "pindrel"), "Last",
                                                        "Link"]),
            "wc": (env, ["wc", "-l", catalog]),
            "inih": (env, [os.path.join(bench.build, "bench", "inih_lookup"), catalog,
                           "Last Link"]),
            # A home of its own: its entry of [Last Link] is another settings file's.
            "pindrel-tiny": (dict(env, HOME=os.path.join(bench.tmp, "read-tiny-home")),
                             [os.path.join(tiny, "pindrel"), "Last", "Link"]),
        })
        t = {name: [s for s, _ in v] for name, v in runs.items()}
        rss = max(k for _, k in runs["pindrel"])
        fixed = statistics.median(t["pindrel-tiny"])
        per_mib = (statistics.median(t["pindrel"]) - fixed) / mib
        rows.append((mib, sections, t, rss, per_mib, rounds))
        plot.append((mib, statistics.median(t["pindrel"]), statistics.median(t["inih"]),
                     statistics.median(t["wc"])))
    report = ["### Reading the last section of a catalog (ms; pindrel's whole run)\n",
              "| catalog | sections | rounds | pindrel | wc -l | libinih | pindrel / wc -l "
              "| pindrel / libinih | pindrel per MiB | peak RSS |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    for mib, sections, t, rss, per_mib, rounds in rows:
        med = {k: statistics.median(v) for k, v in t.items()}
        rw, ri = ratio(t["pindrel"], t["wc"]), ratio(t["pindrel"], t["inih"])
        report.append("| %d MiB | %d | %d | %s | %s | %s | %.2f× (%.2f–%.2f) | %.3f× "
                      "(%.3f–%.3f) | %.3f | %.1f MiB |" % (
                          (mib, sections, rounds, ms(med["pindrel"]), ms(med["wc"]),
                           ms(med["inih"])) + rw + ri + (per_mib * 1e3, rss / 1024)))
        targets.append(("%d MiB: at most 2× wc -l" % mib, rw[0] <= 2.0, "%.2f×" % rw[0]))
        targets.append(("%d MiB: faster than libinih" % mib, ri[0] < 1.0, "%.3f×" % ri[0]))
        targets.append(("%d MiB: peak RSS under 16 MiB" % mib, rss < 16 * 1024,
                        "%.1f MiB" % (rss / 1024)))
    report.append("\n\"pindrel per MiB\" is the time past a run on a one-section file "
                  "(%s ms), divided by the catalog's size.\n" % ms(fixed))
    per = [r[4] for r in rows]
    flat = max(per) / min(per) if min(per) > 0 else float("inf")
    if not quick:
        targets.append(("time per MiB flat within 20%% from %d to %d MiB" % (
            sizes[0], sizes[-1]), flat <= 1.2, "max/min %.2f" % flat))
    return report, targets, plot, catalogs


def shapes(bench, quick, env):
    """Every catalog shape at every size: pindrel's whole run against a plain read of the file
    (dd) and wc -l, each less its run on a one-section file. Returns the report, the targets, the
    plot's points ({shape: [(mib, ms)]}) and, for the in-process figures, one catalog a shape."""
    sizes = [1, 4] if quick else [1, 16, 64, 256]
    tiny = bench.app("shapes-tiny", LAST)
    tiny_ini = os.path.join(tiny, "pindrel.ini")
    env = dict(env, HOME=os.path.join(bench.tmp, "shapes-home"))
    dd = ["dd", "of=/dev/null", "bs=128k", "status=none"]
    report = ["### Every catalog shape (ms past a run on a one-section file; the whole run)\n",
              "| shape | catalog | rounds | pindrel | dd | wc -l | pindrel / dd | pindrel / wc -l "
              "| peak RSS |", "|---|---|---|---|---|---|---|---|---|"]
    targets, plot, kept = [], {}, {}
    for shape in SHAPES:
        for mib in sizes:
            app = bench.app("shape-%s-%d" % (shape.name, mib))
            catalog = os.path.join(app, "pindrel.ini")
            _, sought = shape.write(catalog, mib)
            rounds = 5 if quick else max(10, 100 // mib)
            runs = bench.compare(rounds, {
                # Each settings file's links in a home of their own, as above.
                "pindrel": (dict(env, HOME=app + "-home"),
                            [os.path.join(app, "pindrel")] + sought.split()),
                "pindrel-tiny": (dict(env, HOME=os.path.join(bench.tmp, "shapes-tiny-home")),
                                 [os.path.join(tiny, "pindrel"), "Last", "Link"]),
                "dd": (env, dd + ["if=" + catalog]),
                "dd-tiny": (env, dd + ["if=" + tiny_ini]),
                "wc": (env, ["wc", "-l", catalog]),
                "wc-tiny": (env, ["wc", "-l", tiny_ini]),
            })
            med = {name: statistics.median(s for s, _ in v) for name, v in runs.items()}
            past = {name: max(med[name] - med[name + "-tiny"], 1e-6)
                    for name in ("pindrel", "dd", "wc")}
            rss = max(k for _, k in runs["pindrel"])
            to_dd, to_wc = past["pindrel"] / past["dd"], past["pindrel"] / past["wc"]
            report.append("| %s | %d MiB | %d | %s | %s | %s | %.2f× | %.2f× | %.1f MiB |" % (
                shape.name, mib, rounds, ms(past["pindrel"]), ms(past["dd"]), ms(past["wc"]),
                to_dd, to_wc, rss / 1024))
            plot.setdefault(shape.name, []).append((mib, past["pindrel"], past["dd"]))
            if mib >= 16:
                targets.append(("%s, %d MiB: at most 1.3× dd" % (shape.name, mib), to_dd <= 1.3,
                                "%.2f×" % to_dd))
                targets.append(("%s, %d MiB: at most 1.0× wc -l" % (shape.name, mib),
                                to_wc <= 1.0, "%.2f×" % to_wc))
            targets.append(("%s, %d MiB: peak RSS under 3 MiB" % (shape.name, mib),
                            rss < 3 * 1024, "%.1f MiB" % (rss / 1024)))
            if mib == (4 if quick else 16):
                kept[shape.name] = (catalog, sought)
            else:
                os.unlink(catalog)
    report.append("\nShapes: " + "; ".join("%s, %s" % (s.name, s.about) for s in SHAPES) + ".\n")
    return report, targets, plot, kept


def write_outputs(out, text, plot, shape_plot, tmp):
    """The report as bench-results.md, the reading figures as bench-reading.png and the shapes'
    as bench-shapes.png in `out`."""
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "bench-results.md"), "w") as f:
        f.write(text + "\n")
    data = os.path.join(tmp, "reading.dat")
    with open(data, "w") as f:
        for row in plot:
            f.write("%d %.6f %.6f %.6f\n" % (row[0], row[1] * 1e3, row[2] * 1e3, row[3] * 1e3))
    png = os.path.join(os.path.abspath(out), "bench-reading.png")
    subprocess.run(["gnuplot"], input="\n".join([
        "set terminal pngcairo size 720,440 font 'DejaVu Sans,10'",
        "set output '%s'" % png,
        "set title 'Finding the last section of a catalog (median of paired runs)'",
        "set xlabel 'catalog size (MiB)'", "set ylabel 'time (ms)'",
        "set logscale xy", "set key top left", "set grid",
        "plot '%s' using 1:3 with linespoints title 'libinih', "
        "'' using 1:2 with linespoints title 'pindrel (whole run)', "
        "'' using 1:4 with linespoints title 'wc -l'" % data]),
        text=True, check=True)
    shapes_png = os.path.join(os.path.abspath(out), "bench-shapes.png")
    lines, data_files = [], []
    for name, points in shape_plot.items():
        path = os.path.join(tmp, "shape-%s.dat" % name)
        with open(path, "w") as f:
            for mib, pindrel, dd in points:
                f.write("%d %.6f %.6f\n" % (mib, pindrel * 1e3, dd * 1e3))
        lines.append("'%s' using 1:2 with linespoints title '%s'" % (path, name))
        data_files.append(path)
    lines.append("'%s' using 1:3 with lines dashtype 2 title 'dd (plain read)'" % data_files[0])
    subprocess.run(["gnuplot"], input="\n".join([
        "set terminal pngcairo size 720,440 font 'DejaVu Sans,10'",
        "set output '%s'" % shapes_png,
        "set title 'Finding the last section, by catalog shape (past a one-section run)'",
        "set xlabel 'catalog size (MiB)'", "set ylabel 'time (ms)'",
        "set logscale xy", "set key top left", "set grid",
        "plot " + ", ".join(lines)]), text=True, check=True)
    print("\nwrote %s, %s and %s" % (os.path.join(out, "bench-results.md"), png, shapes_png))


def in_process(build, quick, catalogs, shaped):
    """The reader's in-process figures (Google Benchmark), on the catalogs of the reading
    comparison up to 64 MiB and on one catalog of each shape."""
    gbench = [os.path.join(build, "bench", "reader_benchmark")]
    if quick:
        gbench.append("--benchmark_min_time=0.01")
    paths = ":".join("%d=%s" % (mib, path) for mib, path in sorted(catalogs.items()) if mib <= 64)
    print("\n### In-process reader figures (Google Benchmark)\n")
    sys.stdout.flush()
    shapes_list = ";".join("%s=%s=%s" % (name, path, sought)
                           for name, (path, sought) in shaped.items())
    subprocess.run(gbench, check=True, env=dict(os.environ, PINDREL_BENCH_CATALOGS=paths,
                                                PINDREL_BENCH_SHAPES=shapes_list))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--quick", action="store_true", help="small sizes, few rounds")
    parser.add_argument("--out", help="directory for the table, data and plot")
    parser.add_argument("--growth-only", action="store_true",
                        help="only the growth with what is installed, and the floors; no files")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tmp = tempfile.mkdtemp(prefix="pindrel-bench-")
    bench = Bench(build, tmp)
    env = {"LC_ALL": "C.UTF-8", "XDG_DATA_HOME": "", "XDG_CONFIG_HOME": "",
           "DISPLAY": "", "WAYLAND_DISPLAY": ""}
    try:
        if args.growth_only:
            report, targets = growth.floors(bench, args.quick, env)
            more, met, _ = growth.growth(bench, args.quick, env)
            print("\n".join(report + more))
            for name, ok, figure in targets + met:
                print("%s: %s (%s)" % (name, "met" if ok else "MISSED", figure))
            return 0
        report, targets, pindrel = whole_run(bench, args.quick, env)
        more, met = against_xdg_desktop_menu(bench, args.quick, env, pindrel)
        report, targets = report + more, targets + met
        more, met, plot, catalogs = reading(bench, args.quick, env)
        report, targets = report + more, targets + met
        more, met, shape_plot, shaped = shapes(bench, args.quick, env)
        report, targets = report + more, targets + met
        more, met = growth.floors(bench, args.quick, env)
        report, targets = report + more, targets + met
        more, met, growth_plot = growth.growth(bench, args.quick, env)
        report, targets = report + more, targets + met
        report.append("### Targets\n\n| target | met | figure |\n|---|---|---|")
        for name, ok, figure in targets:
            report.append("| %s | %s | %s |" % (name, "yes" if ok else "**no**", figure))
        text = "\n".join(report)
        print(text)
        if args.out:
            write_outputs(args.out, text, plot, shape_plot, tmp)
            print("wrote %s" % growth.write_plot(args.out, growth_plot, tmp))
        in_process(build, args.quick, catalogs, shaped)
        return 0 if all(ok for _, ok, _ in targets) or args.quick else 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
