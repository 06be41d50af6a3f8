#!/usr/bin/env python3
"""A SOAP endpoint on 127.0.0.1 for the tests. Prints its port. Each POST is kept in OUTDIR as
postN.headers (name: value lines) and postN.body; a path ending in /fault answers a SOAP fault
with status 500, /notsoap answers plain text, every other path an empty SOAP response."""
import os, sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

outdir = sys.argv[1]
FAULT = b'''<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><soap:Fault>
<faultcode>soap:Server</faultcode><faultstring>\xd0\x9e\xd1\x82\xd1\x87\xd0\xb5\xd1\x82 \xd0\xbd\xd0\xb5 \xd0\xbf\xd1\x80\xd0\xb8\xd0\xbd\xd1\x8f\xd1\x82</faultstring>
<faultactor>http://127.0.0.1/Posterror.asmx</faultactor><detail><reason>disk full</reason></detail>
</soap:Fault></soap:Body></soap:Envelope>'''
OK = b'''<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>
<post_errorResponse xmlns="http://quorvane.localhost/errorreports/"/></soap:Body></soap:Envelope>'''

class Handler(BaseHTTPRequestHandler):
    count = 0

    def log_message(self, *args):
        pass

    def do_POST(self):
        Handler.count += 1
        base = os.path.join(outdir, 'post%d' % Handler.count)
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        with open(base + '.headers', 'w') as f:
            for k, v in self.headers.items():
                f.write('%s: %s\n' % (k, v))
        with open(base + '.body', 'wb') as f:
            f.write(body)
        if self.path.endswith('/fault'):
            status, answer, kind = 500, FAULT, 'text/xml; charset=utf-8'
        elif self.path.endswith('/notsoap'):
            status, answer, kind = 200, b'hello', 'text/plain'
        else:
            status, answer, kind = 200, OK, 'text/xml; charset=utf-8'
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
