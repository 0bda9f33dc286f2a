#!/usr/bin/env python3
"""Types into a running kyxedit through the X server's XTest extension, as a user's keyboard
would, and stops the program meanwhile where asked, so that what is typed then reaches it in
one batch, as after a slow frame.

Usage: xtest_typing.py PID MODS ACTION...

PID is the program's process, MODS its mods folder. Actions, each one argument:
  key NAME     the key of X keysym NAME pressed and released; "ctrl+NAME" and "shift+NAME"
               with that modifier held around it
  stop         the program stopped (SIGSTOP): what follows waits in its connection
  go           the X server done with what was sent, then the program going on (SIGCONT)
  saved        until a file of MODS is new or replaced; prints "saved NAME..." (the new and
               replaced names, in order)
  until PATH   until a file PATH exists; prints "until PATH", or "until PATH: (nothing)"
At the start the program's window is waited for until it shows its first frame (over the
black root of a server started with -br), and given the keyboard. At the end the
program is asked to end (SIGTERM) after going on.
"""
import ctypes
import os
import signal
import sys
import time

TIMEOUT = 90.0  # seconds for the window and for each save
TITLE = b"Kyxride - Level Editor"


def listing(folder):
    out = {}
    for name in os.listdir(folder):
        if name.endswith(".kyxmod"):  # not the temporaries of a save
            try:
                st = os.stat(os.path.join(folder, name))
            except OSError:
                continue
            out[name] = (st.st_ino, st.st_size)
    return out


def main():
    pid, mods, actions = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    vp, ul = ctypes.c_void_p, ctypes.c_ulong
    x11.XOpenDisplay.restype = vp
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ul
    x11.XDefaultRootWindow.argtypes = [vp]
    x11.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                               ctypes.POINTER(ctypes.POINTER(ul)), ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [vp, ul, ctypes.POINTER(ctypes.c_char_p)]
    x11.XFree.argtypes = [vp]
    x11.XSetInputFocus.argtypes = [vp, ul, ctypes.c_int, ul]
    x11.XWarpPointer.argtypes = [vp, ul, ul, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                 ctypes.c_int, ctypes.c_int]
    x11.XSync.argtypes = [vp, ctypes.c_int]
    x11.XStringToKeysym.restype = ul
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [vp, ul]
    xtst.XTestFakeKeyEvent.argtypes = [vp, ctypes.c_uint, ctypes.c_int, ul]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("xtest_typing: no X display")
    # A window looked at before the server maps it fails the request (BadMatch), which Xlib's own
    # handler answers by ending this script: such a request only fails here.
    x11.XSetErrorHandler.argtypes = [vp]
    ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, vp, vp)(lambda d, e: 0)
    x11.XSetErrorHandler(ignore_errors)

    def find_window():
        root, parent = ul(), ul()
        children, count = ctypes.POINTER(ul)(), ctypes.c_uint()
        if not x11.XQueryTree(display, x11.XDefaultRootWindow(display), ctypes.byref(root),
                              ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count)):
            return 0
        found = 0
        for i in range(count.value):
            name = ctypes.c_char_p()
            if x11.XFetchName(display, children[i], ctypes.byref(name)) and name.value:
                if name.value == TITLE:
                    found = children[i]
                x11.XFree(name)
        if children:
            x11.XFree(children)
        return found

    end = time.monotonic() + TIMEOUT
    window = 0
    while not window:
        if time.monotonic() > end:
            raise SystemExit("xtest_typing: no editor window")
        time.sleep(0.05)
        window = find_window()
    # Drawn: the first frame's menu bar shows over the black of the server's root (-br).
    x11.XGetImage.restype = vp
    x11.XGetImage.argtypes = [vp, ul, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ul, ctypes.c_int]
    x11.XGetPixel.restype = ul
    x11.XGetPixel.argtypes = [vp, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [vp]

    def drawn():
        image = x11.XGetImage(display, window, 0, 0, 64, 16, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            return False
        lit = any(x11.XGetPixel(image, x, y) & 0xFFFFFF for y in range(16) for x in range(64))
        x11.XDestroyImage(image)
        return lit

    while not drawn():
        if time.monotonic() > end:
            raise SystemExit("xtest_typing: the editor window shows nothing")
        time.sleep(0.05)
    x11.XWarpPointer(display, 0, window, 0, 0, 0, 0, 800, 900)
    x11.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
    x11.XSync(display, 0)

    def keycode(name):
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if not code:
            raise SystemExit("xtest_typing: no key " + name)
        return code

    stopped = False
    before = listing(mods)
    try:
        for action in actions:
            words = action.split()
            if words[0] == "key":
                *mods_held, name = words[1].split("+")
                held = [keycode({"ctrl": "Control_L", "shift": "Shift_L"}[m]) for m in mods_held]
                for c in held:
                    xtst.XTestFakeKeyEvent(display, c, 1, 0)
                xtst.XTestFakeKeyEvent(display, keycode(name), 1, 0)
                xtst.XTestFakeKeyEvent(display, keycode(name), 0, 0)
                for c in reversed(held):
                    xtst.XTestFakeKeyEvent(display, c, 0, 0)
                x11.XSync(display, 0)
                print(action, flush=True)
            elif words[0] == "stop":
                os.kill(pid, signal.SIGSTOP)
                stopped = True
                print(action, flush=True)
            elif words[0] == "go":
                x11.XSync(display, 0)
                os.kill(pid, signal.SIGCONT)
                stopped = False
                print(action, flush=True)
            elif words[0] == "saved":
                end = time.monotonic() + TIMEOUT
                while True:
                    now = listing(mods)
                    changed = [n for n in sorted(now) if before.get(n) != now[n]]
                    if changed:
                        break
                    if time.monotonic() > end:
                        changed = ["(nothing)"]
                        break
                    time.sleep(0.05)
                before = listing(mods)
                print("saved " + " ".join(changed), flush=True)
            elif words[0] == "until":
                path = action[len("until "):]
                end = time.monotonic() + TIMEOUT
                while not os.path.exists(path) and time.monotonic() < end:
                    time.sleep(0.05)
                print(action + ("" if os.path.exists(path) else ": (nothing)"), flush=True)
            else:
                raise SystemExit("xtest_typing: no action " + action)
    finally:
        if stopped:
            os.kill(pid, signal.SIGCONT)
        os.kill(pid, signal.SIGTERM)


if __name__ == "__main__":
    main()
