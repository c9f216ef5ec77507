#!/usr/bin/python3
"""Prints lavalamp's window in sway's tree (swaymsg -t get_tree on standard input) as
"X Y WIDTH HEIGHT FULLSCREEN TITLE", or nothing when there is none."""
import json
import sys


def walk(node):
    if node.get("app_id") == "lavalamp":
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)


for window in walk(json.load(sys.stdin)):
    rect = window["rect"]
    print(rect["x"], rect["y"], rect["width"], rect["height"],
          int(window.get("fullscreen_mode", 0) != 0), window.get("name") or "")
    break
