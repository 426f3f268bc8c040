"""Asks KWin on a session bus for a screenshot through its
org.kde.KWin.ScreenShot2 interface and writes it on standard output: one
line of JSON with KWin's description of the image (type, width, height,
stride, format: a QImage::Format, scale), then the raw pixels KWin wrote
into the pipe it was given.

    kwin_screenshot.py BUS_ADDRESS screen NAME
    kwin_screenshot.py BUS_ADDRESS workspace

Run with Debian's interpreter, the one python3-dbus is built for."""

import json
import os
import sys
import threading

import dbus

SERVICE = "org.kde.KWin.ScreenShot2"
PATH = "/org/kde/KWin/ScreenShot2"
TIMEOUT = 10.0


def read_all(fd, chunks):
    while True:
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            break
        chunks.append(chunk)
    os.close(fd)


def main():
    address, what = sys.argv[1], sys.argv[2]
    bus = dbus.bus.BusConnection(address)
    screenshots = dbus.Interface(bus.get_object(SERVICE, PATH), SERVICE)
    options = dbus.Dictionary({"native-resolution": True, "include-cursor": False},
                              signature="sv")
    read_end, write_end = os.pipe()
    chunks = []
    # KWin writes once it has answered; a full pipe must not stop it.
    reader = threading.Thread(target=read_all, args=(read_end, chunks), daemon=True)
    reader.start()
    try:
        if what == "screen":
            result = screenshots.CaptureScreen(sys.argv[3], options, dbus.types.UnixFd(write_end),
                                               timeout=TIMEOUT)
        else:
            result = screenshots.CaptureWorkspace(options, dbus.types.UnixFd(write_end),
                                                  timeout=TIMEOUT)
    finally:
        # KWin has its own copy: the pipe ends when KWin has written.
        os.close(write_end)
    reader.join(TIMEOUT)
    if reader.is_alive():
        sys.exit("kwin_screenshot: KWin never finished writing the image")
    description = {str(k): (str(v) if isinstance(v, dbus.String) else
                            float(v) if isinstance(v, dbus.Double) else int(v))
                   for k, v in result.items()}
    out = sys.stdout.buffer
    out.write(json.dumps(description).encode() + b"\n")
    out.write(b"".join(chunks))
    out.flush()


if __name__ == "__main__":
    main()
