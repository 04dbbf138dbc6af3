"""How pindrel's cost grows with what is installed: runs, --check, --remove and --list at 0, 100,
1,000 and 10,000 other programs' desktop entries and pindrel links, each size interleaved with the
empty one and each run after another program has changed the menu's folders (an entry added and
removed, the folders' times put back), beside xdg-desktop-menu and desktop-file-install at the
same sizes; and a run against a do-nothing C program, in a fresh home among 200 other programs'
entries and into an existing menu."""

import os
import shutil
import statistics
import subprocess

LONG_AGO = 1_000_000_000  # a folder's time put back, as rsync -a and cp -a leave it

# Another program's doing between two runs: an entry of its own added and removed in each of the
# menu's folders under a home, and their times put back.
DISTURB = r"""
for d in "$0/.local/share/applications" "$0/.local/share/desktop-directories" \
         "$0/.config/menus/applications-merged"; do
  [ -d "$d" ] || continue
  f="$d/other-program-$$.desktop"
  printf '[Desktop Entry]\nType=Application\nName=Other\nExec=true\n' > "$f"
  rm -f "$f"
  touch -d @%d "$d"
done
""" % LONG_AGO


def disturbed(commands):
    """`commands` ({name: (env, argv)}), each after another program's change to the menu of the
    home it runs in."""
    out = {}
    for name, (env, argv) in commands.items():
        if "HOME" in env and argv[0].endswith("pindrel"):
            out["~" + name] = (env, ["/bin/sh", "-c", DISTURB, env["HOME"]])
        out[name] = (env, argv)
    return out


def entries(parent, n):
    """A data directory whose applications folder holds `n` valid desktop entries of others."""
    applications = os.path.join(parent, "applications")
    os.makedirs(applications)
    for i in range(n):
        with open(os.path.join(applications, "vendor-app-%05d.desktop" % i), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Application %d\n"
                    "Exec=/usr/bin/vendor-app-%05d %%F\nIcon=vendor-app-%05d\n" % (i, i, i))
    os.utime(applications, (LONG_AGO, LONG_AGO))
    return parent


def ini(path, sections):
    with open(path, "w") as f:
        for name in sections:
            f.write("[%s]\ntitel=Link %s\nlocatie=/bin/true\nfolder=Group\n" % (name, name))


def links(bench, env, app, home, prefix, count):
    """`count` links made by pindrel itself in `home`, of the sections PREFIX0, PREFIX1, ..."""
    os.makedirs(home, exist_ok=True)
    if count:
        bench.compare(count, {"make": (dict(env, HOME=home),
                                       [os.path.join(app, "pindrel"), prefix + "{i}"])})


def key(name, at):
    """A command's name for the runner, which takes no blanks."""
    return name.replace(" ", "_") + "@" + at


def ratios(runs, name, base):
    return [a / b for (a, _), (b, _) in zip(runs[name], runs[base])]


def median_ratio(values):
    values = sorted(values)
    return statistics.median(values), values[len(values) // 4], values[(3 * len(values)) // 4]


def growth(bench, quick, env):
    """Returns the report's lines, the targets and the plot's points ({command: [(n, ratio)]})."""
    sizes = [0, 100] if quick else [0, 100, 1000, 10000]
    rounds = 3 if quick else 20
    pindrel_env = dict(env, XDG_DATA_DIRS=entries(os.path.join(bench.tmp, "g-data-0"), 0))
    rows, plot = [], {}
    made = {}
    for n in sizes:
        data = entries(os.path.join(bench.tmp, "g-data-%d" % n), n) if n else \
            pindrel_env["XDG_DATA_DIRS"]
        # Own links: L0..L(n-1), and for removals R0.. as many as the rounds take away.
        app = bench.app("g-app-%d" % n)
        own = ["L%d" % i for i in range(max(n, 1))]
        # The links that the removals of the comparison at size k take away: Rk_0, Rk_1, ...
        prefixes = ["R%d_" % k for k in (sizes[1:] if n == 0 else [n])]
        removed = ["%s%d" % (p, i) for p in prefixes for i in range(rounds)]
        # The new links that the runs of the comparison at size k make: Nk_0, Nk_1, ...
        new = ["N%s%d" % (p[1:], i) for p in prefixes for i in range(rounds)]
        ini(os.path.join(app, "pindrel.ini"), own + removed)
        # Checks and removals read settings that hold only the sections they look at: what grows
        # is the links (whether an option names a section reads the whole file; the reading
        # benchmark measures files that grow).
        removal_app = bench.app("g-removal-app-%d" % n)
        ini(os.path.join(removal_app, "pindrel.ini"), removed)
        check_app = bench.app("g-check-app-%d" % n)
        ini(os.path.join(check_app, "pindrel.ini"), ["L0"])
        # So do the runs that make new links: a settings file that grows is the reading
        # benchmark's, and the sought section last in 10,000 would cost a fifth of a run.
        new_app = bench.app("g-new-app-%d" % n)
        ini(os.path.join(new_app, "pindrel.ini"), new)
        home = os.path.join(bench.tmp, "g-home-%d" % n)
        links(bench, pindrel_env, app, home, "L", len(own))
        for prefix in prefixes:
            links(bench, pindrel_env, app, home, prefix, rounds)
        # Other programs' entries: a new program link each round into a menu already made, from
        # settings of their own, which do not grow with the links.
        entries_app = bench.app("g-entries-app-%d" % n)
        ini(os.path.join(entries_app, "pindrel.ini"),
            ["P%s%d" % (p[1:], i) for p in prefixes for i in range(rounds)] + ["W0"])
        entries_home = os.path.join(bench.tmp, "g-entries-home-%d" % n)
        links(bench, dict(pindrel_env, XDG_DATA_DIRS=data), entries_app, entries_home, "W", 1)
        # xdg-desktop-menu and desktop-file-install into a user folder of n entries.
        tool_home = os.path.join(bench.tmp, "g-tools-%d" % n)
        tool_apps = os.path.join(tool_home, "data", "applications")
        shutil.copytree(os.path.join(data, "applications"), tool_apps)
        made[n] = dict(app=app, removal_app=removal_app, check_app=check_app, new_app=new_app,
                       home=home, data=data,
                       entries_app=entries_app,
                       entries_home=entries_home,
                       tool_home=tool_home, tool_apps=tool_apps)
    source = os.path.join(bench.tmp, "g-source")
    os.makedirs(source)
    desktop = os.path.join(source, "bench-tool.desktop")
    with open(desktop, "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Bench Tool\nExec=/bin/true\n")

    def commands(n, size):
        m = made[n]
        exe = os.path.join(m["app"], "pindrel")
        owner = os.path.realpath(os.path.join(m["app"], "pindrel.ini"))
        own = dict(pindrel_env, HOME=m["home"])
        tools = dict(env, HOME=m["tool_home"], XDG_DATA_HOME=os.path.join(m["tool_home"], "data"),
                     XDG_CONFIG_HOME=os.path.join(m["tool_home"], "config"))
        return {
            "run, program link (entries)": (
                dict(pindrel_env, HOME=m["entries_home"], XDG_DATA_DIRS=m["data"]),
                [os.path.join(m["entries_app"], "pindrel"), "P%d_{i}" % size]),
            "run, existing link (links)": (own, [exe, "L0"]),
            "run, new link (links)": (own, [os.path.join(m["new_app"], "pindrel"),
                                            "N%d_{i}" % size]),
            # Checks and removals act for the links' owner, the settings file that made them.
            "--check (links)": (own, [os.path.join(m["check_app"], "pindrel"), "--owner", owner,
                                      "--check", "L0"]),
            "--remove (links)": (own, [os.path.join(m["removal_app"], "pindrel"), "--owner",
                                       owner, "--remove", "R%d_{i}" % size]),
            "--list (links)": (own, [exe, "--list"]),
            "xdg-desktop-menu install (entries)": (
                tools, ["xdg-desktop-menu", "install", "--novendor", "--mode", "user", desktop]),
            "desktop-file-install (entries)": (
                tools, ["desktop-file-install", "--dir=" + m["tool_apps"], desktop]),
        }

    for n in sizes[1:]:
        # Each command at n beside itself at 0, the one after the other, so that each run follows
        # a run of the same program.
        runs = {}
        base_commands = commands(0, n)
        for name, command in commands(n, n).items():
            compared = {key(name, "0"): base_commands[name], key(name, "n"): command}
            if name == "--list (links)":
                # The run that a listing is measured against, in the same rounds.
                compared["one_run@0"] = base_commands["run, existing link (links)"]
            pair = bench.compare(rounds, disturbed(compared))
            runs[name + " @0"], runs[name + " @n"] = pair[key(name, "0")], pair[key(name, "n")]
            if "one_run@0" in pair:
                runs["one run @0"] = pair["one_run@0"]
        for name in base_commands:
            r = median_ratio(ratios(runs, name + " @n", name + " @0"))
            at_n = statistics.median(t for t, _ in runs[name + " @n"])
            at_0 = statistics.median(t for t, _ in runs[name + " @0"])
            rows.append((name, n, at_0, at_n, r))
            plot.setdefault(name, []).append((n, r[0]))
        list_ratio = median_ratio(ratios(runs, "--list (links) @n", "one run @0"))[0]
    report = ["### Growth with what is installed (%d paired rounds a size; ms, and the cost at n "
              "over the cost at 0)\n" % rounds,
              "| command (what grows) | n | at 0 | at n | at n / at 0 (p25–p75) |",
              "|---|---|---|---|---|"]
    for name, n, at_0, at_n, (r, lo, hi) in rows:
        report.append("| %s | %d | %.3f | %.3f | **%.2f×** (%.2f–%.2f) |" % (
            name, n, at_0 * 1e3, at_n * 1e3, r, lo, hi))
    biggest = sizes[-1]
    targets = []
    for name in ("run, existing link (links)", "run, new link (links)", "--check (links)",
                 "--remove (links)"):
        r = dict(plot[name])[biggest]
        targets.append(("%s at %d costs at most 1.2× its cost at 0" % (name, biggest), r <= 1.2,
                        "%.2f×" % r))
    # A program that no installed entry is named after: every entry is read, once.
    name = "run, program link (entries)"
    (_, _, at_0, at_n, _), = [row for row in rows if row[0] == name and row[1] == biggest]
    per_entry = (at_n - at_0) / biggest * 1e6
    report.append("\nA new link to a program with no desktop entry: **%.2f µs** more for each "
                  "other program's entry (%d of them).\n" % (per_entry, biggest))
    targets.append(("%s: at most 5 µs for each of %d other entries" % (name, biggest),
                    per_entry <= 5, "%.2f µs" % per_entry))
    report.append("\n--list of %d sections with their links: **%.0f×** one run (a re-run of an "
                  "existing link at 0, in the same rounds).\n" % (biggest, list_ratio))
    # The listing looks at its sections on several cores: the same, held to fewer of them, as on
    # a smaller machine (one run uses one core either way).
    for cores in (2, 4):
        if cores >= len(os.sched_getaffinity(0)):
            continue
        held = bench.compare(rounds, disturbed({
            "list@n": commands(biggest, biggest)["--list (links)"],
            "one_run@0": commands(0, biggest)["run, existing link (links)"]}), cores=cores)
        report.append("Held to %d cores: **%.0f×** one run.\n" % (
            cores, median_ratio(ratios(held, "list@n", "one_run@0"))[0]))
    targets.append(("--list of %d sections at most 200× one run" % biggest, list_ratio <= 200,
                    "%.0f×" % list_ratio))
    return report, targets, plot


def floors(bench, quick, env):
    """A run in a fresh home, on a desktop of 200 other programs' entries with the program's own
    named after it, and a re-run into an existing menu, against a do-nothing C program."""
    data = entries(os.path.join(bench.tmp, "floor-data"), 200)
    with open(os.path.join(data, "applications", "true.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=True\nExec=/bin/true\nIcon=true-icon\n")
    env = dict(env, XDG_DATA_DIRS=data)
    app = bench.app("floor", "[Bench]\ntitel=Bench Link\nlocatie=/bin/true\nfolder=Bench Group\n")
    exe = os.path.join(app, "pindrel")
    rounds = 40 if quick else 400
    homes = os.path.join(bench.tmp, "floor-homes")
    for i in range(rounds):
        os.makedirs(os.path.join(homes, str(i)))
    existing = os.path.join(bench.tmp, "floor-existing")
    links(bench, env, app, existing, "Bench", 0)
    bench.compare(1, {"make": (dict(env, HOME=existing), [exe, "Bench"])})
    runs = bench.compare(rounds, {
        "noop": (env, [os.path.join(bench.build, "bench", "noop_c")]),
        "fresh": (dict(env, HOME=os.path.join(homes, "{i}")), [exe, "Bench"]),
        "again": (dict(env, HOME=existing), [exe, "Bench"])})
    fresh = median_ratio(ratios(runs, "fresh", "noop"))
    again = median_ratio(ratios(runs, "again", "noop"))
    noop = statistics.median(t for t, _ in runs["noop"])
    report = ["### Against a do-nothing C program (%d paired rounds; the C program: %.3f ms)\n"
              % (rounds, noop * 1e3),
              "| run | pindrel / do-nothing (p25–p75) |", "|---|---|",
              "| in a fresh home among 200 other programs' entries (six menu folders, four "
              "files and the lock made) | **%.2f×** (%.2f–%.2f) |" % fresh,
              "| again, into the existing menu (nothing changes) | **%.2f×** (%.2f–%.2f) |" % again,
              ""]
    targets = [("a run in a fresh home among 200 entries at most 2.1× a do-nothing C program",
                fresh[0] <= 2.1, "%.2f×" % fresh[0]),
               ("a re-run into an existing menu at most 1.35× a do-nothing C program",
                again[0] <= 1.35, "%.2f×" % again[0])]
    return report, targets


def write_plot(out, plot, tmp):
    """The growth figures as bench-growth.png in `out`."""
    lines = []
    for k, (name, points) in enumerate(sorted(plot.items())):
        path = os.path.join(tmp, "growth-%d.dat" % k)
        with open(path, "w") as f:
            for n, r in points:
                f.write("%d %.6f\n" % (n, r))
        lines.append("'%s' using 1:2 with linespoints title '%s'" % (path, name))
    png = os.path.join(os.path.abspath(out), "bench-growth.png")
    subprocess.run(["gnuplot"], input="\n".join([
        "set terminal pngcairo size 760,460 font 'DejaVu Sans,10'",
        "set output '%s'" % png,
        "set title 'Cost at n installed entries or links, over the cost at none (median)'",
        "set xlabel 'n (desktop entries of others, or pindrel links)'",
        "set ylabel 'time at n / time at 0'", "set logscale xy", "set key top left",
        "set grid", "plot " + ", ".join(lines)]), text=True, check=True)
    return png
