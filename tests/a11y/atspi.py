#!/usr/bin/python3
"""Vexlor as a screen reader sees it, through AT-SPI.

  atspi.py check        every control of the three windows has a role and a
                        name to speak; the easter egg is found and Unlock
                        pressed through the tree's actions alone; prints the
                        tree of all three windows
  atspi.py text NAME    prints the text of the main window's text box NAME
  atspi.py wait WINDOW  waits until a window of that name is in the tree
  atspi.py active WINDOW [SECONDS]  waits until that window is the active
                        one (15 seconds, or as given; 0: asks once)
  atspi.py focused      prints the role and name of each object in the
                        program that has the focus, as magnifiers find it
  atspi.py state DIR    what the user sees, a line each: "windows|TITLE|…"
                        (those showing), "focus|NAME" (the focused
                        object's), "input|CARET|START|END|COUNT" and
                        "output|…" for the boxes' caret, selection (START =
                        END without one) and length; their texts go to
                        DIR/input.txt and DIR/output.txt, exactly
  atspi.py places       where a magnifier following the focus and the
                        caret goes, in screen coordinates, a line each:
                        "focus|ROLE|NAME|X Y W H" for the focused object,
                        "window|X Y W H" for its window, and for a text,
                        "caret|X Y W H" for its caret

Needs a session bus with the accessibility bus on it, and Vexlor started
with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exits 1 with a reason on failure.
"""

import sys
import time

import pyatspi

MAIN_TITLE = "Vexlor - ACSII Extended Charector Set Translator"

# Roles a screen reader speaks for what they are; fillers and unknowns it skips.
SILENT_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_INVALID}
# Containers and rules carry no name of their own, as on every desktop.
UNNAMED_ROLES = {pyatspi.ROLE_SEPARATOR, pyatspi.ROLE_PANEL}


def fail(reason):
    print("FAIL (atspi): " + reason, file=sys.stderr)
    sys.exit(1)


def until(what, seconds=15):
    deadline = time.monotonic() + seconds
    while True:
        found = what()
        if found or time.monotonic() >= deadline:
            return found
        time.sleep(0.1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Vexlor":
            return app
    return None


def window(name):
    app = application()
    if app is None:
        return None
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.name == name:
            return child
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def controls(node):
    """The window's own controls: not the insides of a text box's scroll area."""
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        yield child
        if child.getRole() not in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PUSH_BUTTON):
            yield from controls(child)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def describe(node, depth=0):
    line = "  " * depth + "%s %r" % (node.getRoleName(), node.name)
    if node.getRole() == pyatspi.ROLE_TEXT:
        line += " text=%r" % text_of(node)
    try:
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if names:
            line += " actions=%s" % names
    except NotImplementedError:
        pass
    if depth and not showing(node):
        line += " (hidden)"
    print(line)
    if node.getRole() != pyatspi.ROLE_TEXT:
        for i in range(node.childCount):
            describe(node.getChildAtIndex(i), depth + 1)


def check_speakable(win):
    for node in controls(win):
        if not showing(node):
            continue
        role = node.getRole()
        if role in SILENT_ROLES:
            fail("%r holds a control a screen reader skips (%s)" % (win.name, node.getRoleName()))
        # A label says its text; an empty one says nothing and needs nothing.
        if role == pyatspi.ROLE_LABEL and not node.name:
            continue
        if not node.name and role not in UNNAMED_ROLES:
            fail("a %s in %r has no name" % (node.getRoleName(), win.name))


def press(node, action_name="Press"):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == action_name:
            action.doAction(i)
            return
    fail("%s %r has no %s action" % (node.getRoleName(), node.name, action_name))


def find(win, role, name):
    for node in controls(win):
        if node.getRole() == role and node.name == name:
            return node
    fail("no %s named %r in %r" % (role, name, win.name))


def check():
    main = until(lambda: window(MAIN_TITLE))
    if main is None:
        fail("the main window is not in the tree")
    check_speakable(main)

    press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Hints/Tips"))
    about = until(lambda: window("About Vexlor"))
    if about is None:
        fail("Hints/Tips opened no About window")
    check_speakable(about)

    # The egg, with the tree's actions alone.
    press(find(about, pyatspi.ROLE_IMAGE, "Vexlor logo"))
    unlock = find(about, pyatspi.ROLE_PUSH_BUTTON, "Unlock")
    if not until(lambda: showing(unlock)):
        fail("pressing the icon did not reveal Unlock")
    press(unlock)
    splash = until(lambda: window("Vexlor"))
    if splash is None:
        fail("Unlock opened no splash, or it has no name")
    check_speakable(splash)

    for win in (main, about, splash):
        describe(win)


def focused(node):
    if node is None:
        return
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        yield node
    for i in range(node.childCount):
        yield from focused(node.getChildAtIndex(i))


def place(extents):
    # A box from a component, four numbers from a text.
    if hasattr(extents, "width"):
        extents = (extents.x, extents.y, extents.width, extents.height)
    return "%d %d %d %d" % tuple(extents)


def places():
    for node in focused(application()):
        role = node.getRole().value_nick.replace("-", " ")
        print("focus|%s|%s|%s" % (role, node.name, place(node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))))
        win = node
        while win.getRole() not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_WINDOW):
            win = win.parent
        print("window|%s" % place(win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))
        try:
            text = node.queryText()
        except NotImplementedError:
            continue
        caret = text.caretOffset
        print("caret|%s" % place(text.getCharacterExtents(caret, pyatspi.DESKTOP_COORDS)))


def box_state(node):
    text = node.queryText()
    count = text.characterCount
    start = end = text.caretOffset
    if text.getNSelections() > 0:
        start, end = text.getSelection(0)
    return text.getText(0, count), "%d|%d|%d|%d" % (text.caretOffset, start, end, count)


def state(folder):
    app = application()
    if app is None:
        fail("Vexlor is not in the tree")
    titles = [app.getChildAtIndex(i).name for i in range(app.childCount)
              if app.getChildAtIndex(i) is not None and showing(app.getChildAtIndex(i))]
    print("windows|" + "|".join(sorted(titles)))
    print("focus|" + "|".join(node.name for node in focused(app)))
    about = window("About Vexlor")
    if about is not None:
        unlock = [node for node in controls(about) if node.name == "Unlock"]
        print("unlock|" + ("yes" if unlock and showing(unlock[0]) else "no"))
    main_window = window(MAIN_TITLE)
    if main_window is None:
        return
    for box, name in (("input", "To Translate"), ("output", "Translation")):
        text, line = box_state(find(main_window, pyatspi.ROLE_TEXT, name))
        with open("%s/%s.txt" % (folder, box), "w", encoding="utf-8", errors="surrogatepass") as out:
            out.write(text)
        print("%s|%s" % (box, line))


def main(args):
    if args[:1] == ["check"]:
        check()
    elif args == ["focused"]:
        # The role by its enum, which is the same on every release, where
        # the role's name is not ("push button", later "button").
        for node in focused(application()):
            role = node.getRole().value_nick.replace("-", " ")
            print("%s|%s" % (role, node.name))
    elif len(args) == 2 and args[0] == "state":
        state(args[1])
    elif args == ["places"]:
        places()
    elif len(args) == 2 and args[0] == "text":
        main_window = until(lambda: window(MAIN_TITLE))
        if main_window is None:
            fail("the main window is not in the tree")
        print(text_of(find(main_window, pyatspi.ROLE_TEXT, args[1])), end="")
    elif len(args) == 2 and args[0] == "wait":
        if until(lambda: window(args[1])) is None:
            fail("no window %r" % args[1])
    elif len(args) in (2, 3) and args[0] == "active":
        def active():
            win = window(args[1])
            return win is not None and win.getState().contains(pyatspi.STATE_ACTIVE)
        if not until(active, float(args[2]) if len(args) == 3 else 15):
            fail("%r never became the active window" % args[1])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
