#!/usr/bin/python3
"""Our INI reader against kernel32's GetPrivateProfileStringA under Wine, on a generated corpus of
INI files that mix the reader's hard cases (letter case, blanks, quotes, duplicates, line ends,
byte order marks, NULs, long values) and on the fixtures of the reader's own tests. Both run in a
single-byte code page (Latin-1 here, Windows-1252 in Wine), on the same files and queries.

Every difference must be one of the deliberate ones listed in KNOWN; a new one fails the test.

Usage: profile_differential_test.py LINUX_PROBE WINDOWS_PROBE [FILES]
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# Differences that are meant, each with the rule that tells it from a new one.
KNOWN = {
    # Windows reads a UTF-8 byte order mark as text, which spoils a header on the first line.
    "utf8-bom": lambda data, section, ours, theirs: data.startswith(b"\xef\xbb\xbf"),
}

SECTION_NAMES = ["App", "app", "My App", "Sec", "s", "A.B", "x y z", "caf\xe9", "[odd", "t\tab"]
KEY_NAMES = ["titel", "TITEL", "locatie", "folder", "k", "my key", ";c", "caf\xe9", "a=b"]
VALUES = ["plain", "", "  padded  ", '"quoted"', "'single'", '"mismatch\'', '"', '""', "a;b",
          "x=y=z", "caf\xe9 cr\xe8me", "v" * 300, '"' + "q" * 300 + '"', "tab\there", "end\\"]


def blank(rng):
    return rng.choice(["", " ", "  ", "\t", " \t "])


def random_file(rng):
    """One INI file as bytes, built from the reader's hard cases."""
    eol = rng.choice(["\n", "\r\n", "\r"])
    lines = []
    for _ in range(rng.randint(1, 6)):
        name = rng.choice(SECTION_NAMES)
        if rng.random() < 0.3:
            name = "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in name)
        header = blank(rng) + "[" + blank(rng) + name + blank(rng) + "]" + blank(rng)
        if rng.random() < 0.1:
            header += rng.choice(["; note", "junk", "]"])
        if rng.random() < 0.05:
            header = "[" + name  # no closing bracket
        lines.append(header)
        for _ in range(rng.randint(0, 5)):
            key = rng.choice(KEY_NAMES)
            value = rng.choice(VALUES)
            line = blank(rng) + key + blank(rng) + "=" + blank(rng) + value + blank(rng)
            if rng.random() < 0.05:
                line = key  # no '='
            lines.append(line)
        if rng.random() < 0.2:
            lines.append(blank(rng))
    text = eol.join(lines) + (eol if rng.random() < 0.7 else "")
    data = text.encode("latin-1")
    if rng.random() < 0.05:
        i = rng.randrange(len(data) + 1)
        data = data[:i] + b"\0" + data[i:]
    r = rng.random()
    if r < 0.05:
        data = b"\xef\xbb\xbf" + data
    elif r < 0.1:
        data = b"\xff\xfe" + text.encode("utf-16-le")
    return data


def queries(rng, count):
    found = []
    for _ in range(count):
        found.append((rng.choice(SECTION_NAMES + ["APP", "none"]),
                      rng.choice(KEY_NAMES + ["Titel", "missing"])))
    return found


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "profile")


def unescape(field):
    return re.sub(rb"\\x([0-9a-f]{2})", lambda m: bytes([int(m.group(1), 16)]), field.encode())


def fixtures():
    """The INI reader's own fixtures (tests/data/profile), as (file, section bytes, key bytes)."""
    found = []
    with open(os.path.join(FIXTURES, "cases.txt")) as index:
        for line in index:
            if line.startswith("#") or not line.strip():
                continue
            name, section, key, _ = line.rstrip("\n").split("|")
            with open(os.path.join(FIXTURES, name + ".ini"), "rb") as f:
                found.append((f.read(), unescape(section), unescape(key)))
    return found


def hexof(text):
    if isinstance(text, str):
        text = text.encode("latin-1")
    return text.hex() or "-"


def main():
    linux_probe, windows_probe = (os.path.abspath(p) for p in sys.argv[1:3])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    rng = random.Random(20261222)
    tmp = tempfile.mkdtemp(prefix="pindrel-differential-")
    try:
        corpus = os.path.join(tmp, "corpus")
        os.makedirs(corpus)
        files, lines = {}, []
        cases = [(random_file(rng), queries(rng, 3)) for _ in range(count)]
        cases += [(data, [(section, key)]) for data, section, key in fixtures()]
        for i, (data, asked) in enumerate(cases):
            name = "f%05d.ini" % i
            files[name] = data
            with open(os.path.join(corpus, name), "wb") as f:
                f.write(data)
            for section, key in asked:
                lines.append("%s %s %s" % (name, hexof(section), hexof(key)))
        query_file = os.path.join(tmp, "queries")
        with open(query_file, "w") as f:
            f.write("\n".join(lines) + "\n")

        locales = os.path.join(tmp, "locales")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                        os.path.join(locales, "en_US.ISO-8859-1")], check=True,
                       capture_output=True)
        ours = subprocess.run([linux_probe, corpus, query_file], capture_output=True, check=True,
                              env=dict(os.environ, LOCPATH=locales, LC_ALL="en_US.ISO-8859-1"),
                              timeout=600).stdout.decode().splitlines()
        prefix = os.path.join(tmp, "prefix")
        wine_env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", HOME=tmp,
                        LC_ALL="en_US.ISO-8859-1", LOCPATH=locales,
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
        wine_env.pop("DISPLAY", None)
        theirs = subprocess.run(["wine", windows_probe, "Z:" + corpus.replace("/", "\\"),
                                 query_file], capture_output=True, check=True, env=wine_env,
                                timeout=1800).stdout.decode().replace("\r", "").splitlines()
        assert len(ours) == len(theirs) == len(lines), (len(ours), len(theirs), len(lines))

        known = {name: 0 for name in KNOWN}
        new = []
        for a, b in zip(ours, theirs):
            if a == b:
                continue
            name, section = a.split()[0], bytes.fromhex(a.split()[1]).decode("latin-1")
            reason = next((k for k, rule in KNOWN.items() if rule(files[name], section, a, b)),
                          None)
            if reason:
                known[reason] += 1
            else:
                new.append((name, a, b))
        same = len(lines) - sum(known.values()) - len(new)
        print("differential: %d files, %d queries: %d alike, %s, %d new differences" % (
            len(cases), len(lines), same, ", ".join("%d %s" % (n, k) for k, n in known.items()),
            len(new)))
        for name, a, b in new[:20]:
            print("  %s %r\n    ours:   %s\n    kernel32: %s" % (name, files[name][:200], a, b))
        print("%d passed, %d failed" % (len(lines) - len(new), len(new)))
        return 1 if new else 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
