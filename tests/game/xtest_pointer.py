#!/usr/bin/env python3
"""Drives the X server's pointer through its XTest extension, as a user's mouse would, for a
program that reports its interface steps to a file.

Usage: xtest_pointer.py REPORT ACTION...

REPORT gets lines "step N x X y Y ..." from the program, X and Y being where its window lies on
the screen. Actions, each one argument (words split by blanks):
  press X Y    the pointer to the window's point X, Y, then the left button down
  move X Y     the pointer to the window's point X, Y
  release      the left button up
  key NAME     the key of X keysym NAME pressed and released
  hold NAME S  the key of X keysym NAME held down for S seconds (the server repeats it), released
  down NAME    the key of X keysym NAME pressed (and held)
  up NAME      the key of X keysym NAME released
  wait N       until the report shows N more steps
  idle S       S seconds pass (the report may show no step meanwhile: a paused game)
Each action prints "ACTION STEP", STEP being the report's last step when it was done. At the
end, and on a failure, the file REPORT.quit is made, which asks the program to end.
"""
import ctypes
import sys
import time

TIMEOUT = 90.0  # seconds for the program to show its first step and each wait


def last_step(report):
    try:
        with open(report) as f:
            lines = [l.split() for l in f if l.startswith("step ")]
    except OSError:
        return None
    if not lines:
        return None
    words = lines[-1]
    return int(words[1]), int(words[3]), int(words[5])


def wait_for(report, wanted):
    end = time.monotonic() + TIMEOUT
    while time.monotonic() < end:
        now = last_step(report)
        if now and now[0] >= wanted:
            return now
        time.sleep(0.02)
    raise SystemExit("xtest_pointer: the program showed no step %d" % wanted)


def main():
    report, actions = sys.argv[1], sys.argv[2:]
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        raise SystemExit("xtest_pointer: no X display")
    step, wx, wy = wait_for(report, 1)
    for action in actions:
        words = action.split()
        step, wx, wy = last_step(report)
        if words[0] in ("press", "move"):
            xtst.XTestFakeMotionEvent(display, -1, wx + int(words[1]), wy + int(words[2]), 0)
            if words[0] == "press":
                x11.XFlush(display)
                time.sleep(0.05)
                xtst.XTestFakeButtonEvent(display, 1, 1, 0)
        elif words[0] == "release":
            xtst.XTestFakeButtonEvent(display, 1, 0, 0)
        elif words[0] in ("key", "hold", "down", "up"):
            code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(words[1].encode()))
            if not code:
                raise SystemExit("xtest_pointer: no key " + words[1])
            if words[0] != "up":
                xtst.XTestFakeKeyEvent(display, code, 1, 0)
                x11.XFlush(display)
            if words[0] in ("key", "hold"):
                time.sleep(0.05 if words[0] == "key" else float(words[2]))
            if words[0] != "down":
                xtst.XTestFakeKeyEvent(display, code, 0, 0)
        elif words[0] == "wait":
            step = wait_for(report, step + int(words[1]))[0]
        elif words[0] == "idle":
            x11.XFlush(display)
            time.sleep(float(words[1]))
            step = last_step(report)[0]
        else:
            raise SystemExit("xtest_pointer: no action " + action)
        x11.XFlush(display)
        print(action, step, flush=True)


if __name__ == "__main__":
    try:
        main()
    finally:
        open(sys.argv[1] + ".quit", "w").close()
