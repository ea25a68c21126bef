#!/usr/bin/env python3
"""Serves a folder of web pages on loopback for the launcher's splash and
statistics pages. ".php" pages are plain HTML here. Writes the chosen port to
PORT_FILE once it listens.

Usage: serve_pages.py FOLDER PORT_FILE [PORT]   (PORT 0 or absent: any free port)
"""
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".php": "text/html",
        ".html": "text/html",
    }

    def log_message(self, format, *args):
        pass


def main():
    folder, port_file = sys.argv[1], sys.argv[2]
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    handler = functools.partial(PageHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        temporary = port_file + ".tmp"
        with open(temporary, "w") as out:
            out.write(str(server.server_address[1]))
        os.replace(temporary, port_file)
        server.serve_forever()


if __name__ == "__main__":
    main()
