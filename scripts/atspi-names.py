# Walks the running program's accessibility tree as a screen reader sees it, through AT-SPI, and
# prints each focusable control that is showing with its role and name. Exits 1 when one has no
# name (an empty grid cell is a blank, not a missing name), 2 when the program is not on the bus.
import sys
import time

import pyatspi

desktop = pyatspi.Registry.getDesktop(0)
program = None
for _ in range(100):
    program = next((a for a in desktop if a is not None and (a.name or "").lower() == "sonorelo"), None)
    if program:
        break
    time.sleep(0.1)
if not program:
    print("the program is not on the AT-SPI bus")
    sys.exit(2)

missing = 0


def walk(node, depth):
    global missing
    try:
        states = node.getState()
    except Exception:
        return
    if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
        role, name = node.getRoleName(), (node.name or "").strip()
        if role != "list item" and not (role == "table cell" and not name):
            print("%s%s: %r" % ("  " * depth, role, name))
        if not name and role != "table cell":
            missing += 1
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1)


walk(program, 0)
print("focusable without a name:", missing)
sys.exit(1 if missing else 0)
