#!/usr/bin/env python3
"""Reads Kestro's windows as a screen reader does, through AT-SPI (pyatspi).

  read_accessibility.py list WINDOW_TITLE CONTROL   prints each control: role | name | value
  read_accessibility.py press WINDOW_TITLE CONTROL   presses the push button named CONTROL
The window is the first shown one of that title holding a control named CONTROL.
Exits 1 when the window is not there (yet), 2 when a control has no role or name.
"""
import sys

import pyatspi

OWN_ROLES = {"push button", "progress bar", "list item", "check box", "text", "label", "table",
             "page tab", "combo box", "image", "animation", "chart", "panel", "filler",
             "frame", "dialog", "menu item", "table cell", "column header", "row header",
             "table row", "list", "scroll bar", "header", "tool tip", "spin button",
             "entry", "menu", "menu bar", "page tab list", "split pane", "scroll pane",
             "viewport", "separator", "status bar", "tool bar", "radio button", "window"}
# Controls a user reads or acts on; containers may go unnamed.
NAMED_ROLES = {"push button", "progress bar", "list item", "check box", "text", "label", "radio button",
               "spin button", "combo box", "chart", "image", "table", "tree", "tree table"}


def kestro_window(title, holding):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is None or window.name != title:
                continue
            if any(node.name == holding for node in controls(window)):
                return window
    return None


def controls(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from controls(child)


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def main():
    command, title, holding = sys.argv[1], sys.argv[2], sys.argv[3]
    window = kestro_window(title, holding)
    if window is None:
        return 1
    if command == "list":
        bad = 0
        for node in controls(window):
            role = node.getRoleName()
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            value = value_of(node)
            line = f"{role} | {node.name} | {'' if value is None else value}"
            if role == "chart":
                line += " | " + node.description.replace("\n", " / ")
            print(line)
            if not role or role == "unknown" or (role in NAMED_ROLES and not node.name.strip()):
                bad += 1
        return 2 if bad else 0
    if command == "press":
        for node in controls(window):
            if node.getRoleName() == "push button" and node.name == holding:
                action = node.queryAction()
                for i in range(action.nActions):
                    if action.getName(i).lower() == "press":
                        action.doAction(i)
                        return 0
        return 1
    return 3


if __name__ == "__main__":
    sys.exit(main())
