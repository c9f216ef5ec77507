#!/usr/bin/python3
"""Checks that `lavalamp-capture --help` and its manual page name the same options.

    manual_options.py LAVALAMP-CAPTURE MANUAL-PAGE

Both sides are read, none is written down here: the options --help lists (each line of its list
that begins with an option) against the tags of the page's OPTIONS section, and the options of the
help's usage lines within the page's SYNOPSIS. Every option written anywhere in the page, in its
examples too, must be one the help lists. Exits 1 naming each difference.
"""
import re
import subprocess
import sys

OPTION = r"--?[A-Za-z][A-Za-z0-9-]*"


def help_options(help_text):
    """The options of the usage lines, and those the list describes."""
    paragraphs = help_text.split("\n\n")
    usage = paragraphs[0] if paragraphs[0].startswith("usage:") else ""
    listed = set()
    for line in help_text.splitlines():
        # "  --points N   the answer ..." or "  -h, --help   this text"
        match = re.match(r"^\s+((?:%s)(?:,\s*%s)*)" % (OPTION, OPTION), line)
        if match:
            listed.update(re.findall(OPTION, match.group(1)))
    return set(re.findall(r"(?<![\w-])" + OPTION, usage)), listed


def roff_options(text):
    """Options as a page writes them, \\- for each hyphen, outside font changes."""
    plain = re.sub(r"\\f(?:\[[^]]*\]|\(..|.)", "", text)
    return set(o.replace("\\-", "-") for o in
               re.findall(r"(?<![\w\\-])(?:\\-){1,2}[A-Za-z](?:[A-Za-z0-9]|\\-)*", plain))


def manual_options(page):
    """The options of the SYNOPSIS, the tags of OPTIONS, and every option the page mentions."""
    sections = {}
    name = None
    lines = page.splitlines()
    for i, line in enumerate(lines):
        heading = re.match(r'^\.SH\s+"?([^"]*)"?\s*$', line)
        if heading:
            name = heading.group(1).strip().upper()
            sections[name] = []
        elif name:
            sections[name].append(i)
    synopsis = roff_options("\n".join(lines[i] for i in sections.get("SYNOPSIS", [])))
    tags = set()
    for i in sections.get("OPTIONS", []):
        if re.match(r"^\.TP\b", lines[i]) and i + 1 < len(lines):
            tags |= roff_options(lines[i + 1])
    return synopsis, tags, roff_options(page)


def main():
    tool, page_path = sys.argv[1], sys.argv[2]
    help_text = subprocess.run([tool, "--help"], check=True, capture_output=True,
                               text=True).stdout
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    usage, listed = help_options(help_text)
    synopsis, tags, mentioned = manual_options(page)

    problems = []
    if not listed:
        problems.append("--help lists no options")

    def differ(what, help_side, page_side):
        for option in sorted(help_side - page_side):
            problems.append(f"{option}: in the help's {what[0]}, not in the page's {what[1]}")
        for option in sorted(page_side - help_side):
            problems.append(f"{option}: in the page's {what[1]}, not in the help's {what[0]}")

    differ(("option list", "OPTIONS"), listed, tags)
    # The page's SYNOPSIS may add a line for --help alone; the rest the usage must show.
    for option in sorted(usage - synopsis):
        problems.append(f"{option}: in the help's usage, not in the page's SYNOPSIS")
    for option in sorted(mentioned - listed):
        problems.append(f"{option}: written in the page, but --help does not list it")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(listed)} options agree: {' '.join(sorted(listed))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
