#!/usr/bin/python3
"""Checks lavalamp-saver's settings file for xscreensaver-settings, which crashes on a file it
cannot read when the hack is selected.

    saver_settings.py LAVALAMP-SAVER SETTINGS.xml SCREENSAVER.dtd [DEBIANS-CONFIG-FOLDER]

- the file is valid against the structure the settings app reads (xmllint), and so are Debian's
  own settings files where they are installed, so that the structure is the real one;
- it is named for the hack, as the settings app looks it up;
- each number's default lies within its range and is the hack's own default (from its -help), and
  the hack takes each number's option at its low, default and high values, and each boolean's.
Exits 1 naming each fault.
"""
import glob
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

faults = []


def valid(path, dtd):
    run = subprocess.run(["xmllint", "--noout", "--dtdvalid", dtd, path],
                         capture_output=True, text=True)
    if run.returncode != 0:
        faults.append(f"{path} is not valid against {dtd}:\n{run.stderr}")


def hack_takes(hack, arguments):
    """Whether the hack accepts these options: it then goes on to the display, which fails."""
    run = subprocess.run([hack, *arguments, "-display", "no-such-display:99"],
                         capture_output=True, text=True, env={"PATH": os.environ.get("PATH", "")})
    return "cannot open the X display" in run.stderr, run.stderr.strip()


def main():
    hack, settings, dtd = sys.argv[1:4]
    valid(settings, dtd)
    if len(sys.argv) > 4:
        others = glob.glob(os.path.join(sys.argv[4], "*.xml"))
        for other in others:
            valid(other, dtd)
        print(f"{len(others)} of Debian's settings files are valid against {dtd}")
    root = ElementTree.parse(settings).getroot()
    name = os.path.splitext(os.path.basename(settings))[0]
    if root.get("name") != name or os.path.basename(hack) != name:
        faults.append(f"the file names '{root.get('name')}', not the hack '{name}'")

    usage = subprocess.run([hack, "-help"], capture_output=True, text=True).stdout
    numbers = list(root.iter("number"))
    for number in numbers:
        low, high, default = (int(number.get(k)) for k in ("low", "high", "default"))
        option = number.get("arg").split()[0]
        if not low <= default <= high:
            faults.append(f"{option}: default {default} is not within {low} to {high}")
        # "  -points N   the answer ...; default 8", perhaps over two lines.
        described = re.search(r"^\s+-%s\b(.*?)(?=^\s+-\w|\Z)" % re.escape(option.lstrip("-")),
                              usage, re.M | re.S)
        own = re.search(r"default (\d+)", described.group(1)) if described else None
        if not own or int(own.group(1)) != default:
            faults.append(f"{option}: the file's default {default} is not the hack's "
                          f"({own.group(1) if own else 'none found in -help'})")
        for value in sorted({low, default, high}):
            arguments = number.get("arg").replace("%", str(value)).split()
            taken, said = hack_takes(hack, arguments)
            if not taken:
                faults.append(f"the hack refuses {' '.join(arguments)}: {said}")
    for boolean in root.iter("boolean"):
        for key in ("arg-set", "arg-unset"):
            if boolean.get(key):
                taken, said = hack_takes(hack, boolean.get(key).split())
                if not taken:
                    faults.append(f"the hack refuses {boolean.get(key)}: {said}")
    command = root.find("command")
    taken, said = hack_takes(hack, command.get("arg").split())
    if not taken:
        faults.append(f"the hack refuses its command's {command.get('arg')}: {said}")

    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"{settings}: valid; {len(numbers)} numbers, each taken by the hack at its ends "
              "and its default")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
