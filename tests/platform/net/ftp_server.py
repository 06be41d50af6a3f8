#!/usr/bin/env python3
"""An FTP server on 127.0.0.1 for the tests: user USER with password PASSWORD writing into FOLDER.
Prints its port."""
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging

logging.disable(logging.CRITICAL)
folder, user, password = sys.argv[1:4]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm='elradfmw')
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(('127.0.0.1', 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
