"""An Xvfb display of a test's own, and what the tests do on it: find the program's windows with
xdotool, read what a window shows by OCR from a screenshot, press keys.
"""

import os
import re
import selectors
import socket
import subprocess
import tempfile
import threading
import time


def start(add_cleanup, before_stop=None):
    """Starts Xvfb on a free display; returns its name. `add_cleanup` gets what stops it.

    The server never resets: by default an X server resets when its last client leaves, and a
    client that connects meanwhile is dropped. Wine then runs the program with no display at all,
    where a box returns at once, unseen; on a busy machine that happens between two runs."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24",
                               "-nolisten", "tcp", "-noreset"], pass_fds=[write],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)

    def stop():
        if before_stop:
            before_stop()
        server.kill()
        server.wait()
    add_cleanup(stop)
    return ":" + number.decode().strip()


def dropping_first_connection(display, add_cleanup):
    """A display of its own name that passes every connection on to `display`, except the first,
    which it closes as a busy X server sometimes does while setting a connection up. Local clients
    reach it as they reach a server, on its abstract socket. `add_cleanup` gets what stops it."""
    def address(name):
        return "\0/tmp/.X11-unix/X" + name.lstrip(":")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for number in range(500, 1000):
        try:
            listener.bind(address(str(number)))
            break
        except OSError:
            continue
    listener.listen(8)
    stopped = threading.Event()

    def relay(client):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(address(display))
        pair = selectors.DefaultSelector()
        pair.register(client, selectors.EVENT_READ, server)
        pair.register(server, selectors.EVENT_READ, client)
        while not stopped.is_set():
            for key, _ in pair.select(0.2):
                data = key.fileobj.recv(65536)
                if not data:
                    client.close(), server.close()
                    return
                key.data.sendall(data)

    def serve():
        first = True
        while not stopped.is_set():
            try:
                client, _ = listener.accept()
            except OSError:
                return
            if first:
                first = False
                client.close()
            else:
                threading.Thread(target=relay, args=(client,), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()

    def stop():
        stopped.set()
        listener.shutdown(socket.SHUT_RDWR)
        listener.close()
    add_cleanup(stop)
    return ":" + str(number)


def xdotool(display, *args):
    """xdotool's result, tried again while it could not connect: Xvfb now and then drops a
    connection while it sets it up, more often the busier the machine."""
    for _ in range(10):
        result = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                                capture_output=True, text=True, timeout=30)
        if "Can't open display" not in result.stderr:
            return result
        time.sleep(0.05)
    return result


def boxes(display):
    """The ids of the visible windows titled "pindrel"."""
    return xdotool(display, "search", "--onlyvisible", "--name", "^pindrel$").stdout.split()


def wait_for(condition, seconds=20, seen=None):
    """The first true value of `condition`, polled for `seconds`. On giving up, `seen` (if given)
    says what was there instead."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("gave up waiting" + ("; last seen: " + seen() if seen else ""))


def read_text(display, window, thresholds=(None,)):
    """What the window shows, as OCR reads it from the screen cut to the window (asking X for the
    window alone can hang on Wine's windows), once per threshold (None: the plain grey)."""
    geometry = dict(re.findall(r"(\w+)=(\d+)", xdotool(display, "getwindowgeometry", "--shell",
                                                        window).stdout))
    if not geometry:
        return ""
    text = ""
    with tempfile.TemporaryDirectory() as tmp:
        shot, big = os.path.join(tmp, "shot.png"), os.path.join(tmp, "big.png")
        subprocess.run(["import", "-window", "root", "-crop", "%sx%s+%s+%s" % (
            geometry["WIDTH"], geometry["HEIGHT"], geometry["X"], geometry["Y"]), shot],
            env=dict(os.environ, DISPLAY=display), capture_output=True, timeout=30)
        if not os.path.exists(shot):
            return ""
        for threshold in thresholds:
            extra = ["-threshold", threshold] if threshold else []
            subprocess.run(["convert", shot, "-resize", "400%", "-colorspace", "Gray", *extra,
                            big], check=True, timeout=30)
            text += subprocess.run(["tesseract", big, "-", "--psm", "11"], capture_output=True,
                                   text=True, timeout=60).stdout
    return text
