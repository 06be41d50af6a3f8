#!/usr/bin/env python3
"""An XML-RPC server on 127.0.0.1 for the tests whose answers never end. Prints its port. The path
chooses how the endless methodResponse comes: /length (an announced length of 3 GB), /close (no
length, until the connection closes). The text is sent as fast as the
client takes it, and the server stops sending when the client goes away."""
import socket, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HEAD = b'<?xml version="1.0"?>\n<methodResponse><params><param><value><string>'
PIECE = b'x' * 65536


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_POST(self):
        self.rfile.read(int(self.headers.get('Content-Length', 0)))
        self.send_response(200)
        self.send_header('Content-Type', 'text/xml')
        if self.path.endswith('/length'):
            self.send_header('Content-Length', str(3 * 1024 ** 3))
        else:
            self.send_header('Connection', 'close')
            self.close_connection = True
        self.end_headers()
        try:
            self.wfile.write(HEAD)
            while True:
                self.wfile.write(PIECE)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            self.close_connection = True


server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
