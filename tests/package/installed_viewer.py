#!/usr/bin/python3
"""Runs the installed viewer the way a desktop starts it and checks what it shows.

    /usr/bin/python3 installed_viewer.py DESKTOP_ENTRY DUMP

The command is the desktop entry's Exec line with %f replaced by DUMP; it must resolve to the
installed /usr/bin/vramview. Under a private Xvfb both windows must show DUMP as the tests'
own decoder reads it, the release of 2 must switch to the 8 BPP view, and Escape must end the
viewer with status 0 and nothing printed. Exits non-zero on the first failure.
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from suite import State, check, check_clean_exit, check_windows, expectations  # noqa: E402
from xdriver import Failure, Server, Viewer  # noqa: E402

INSTALLED_BINARY = "/usr/bin/vramview"


def desktop_command(entry_path, dump):
    """The argument vector the desktop builds from the entry's Exec line for one file."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(entry_path, encoding="utf-8")
    line = entry["Desktop Entry"]["Exec"]
    argv = [dump if word == "%f" else word for word in shlex.split(line)]
    check(dump in argv, "Exec=%s takes no file (%%f)" % line)
    # The desktop looks the program up in the PATH a session has.
    program = shutil.which(argv[0], path="/usr/local/bin:/usr/bin:/bin")
    check(program is not None and os.path.realpath(program) == INSTALLED_BINARY,
          "Exec=%s runs %s, not %s" % (line, program, INSTALLED_BINARY))
    return [program] + argv[1:]


def start_xvfb(log):
    """A private X server on a display it picks itself; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "2048x1536x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number.isdigit():
        xvfb.kill()
        xvfb.wait()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number


def run(entry_path, dump, work):
    with open(dump, "rb") as f:
        vram = f.read()
    argv = desktop_command(entry_path, dump)
    with open(os.path.join(work, "xvfb.log"), "wb") as log:
        xvfb, name = start_xvfb(log)
    server = viewer = None
    try:
        server = Server(name)
        viewer = Viewer(server, argv[0], argv[1:], work, work)
        viewer.wait_windows(2)
        check_windows(viewer, expectations(vram, State(), ("VRAM overview", "Mode viewer")),
                      "start-up")
        server.focus(viewer.overview)
        server.tap("2")
        check_windows(viewer, expectations(vram, State(view="8")), "releasing 2")
        server.tap("Escape")
        check_clean_exit(viewer)
    finally:
        if viewer is not None:
            viewer.stop()
        if server is not None:
            server.close()
        xvfb.terminate()
        xvfb.wait()


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    work = tempfile.mkdtemp(prefix="vramview-installed-")
    try:
        run(sys.argv[1], os.path.abspath(sys.argv[2]), work)
    except Failure as e:
        print("FAIL: installed viewer: %s" % e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok: the desktop entry's command shows both windows, switches on 2 and exits 0 on Escape")
    return 0


if __name__ == "__main__":
    sys.exit(main())
