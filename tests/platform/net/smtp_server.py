#!/usr/bin/env python3
"""A mail server on 127.0.0.1 for the tests. Prints its port, then keeps every message in OUTDIR:
msgN.rcpt (recipients, one a line), msgN.subject (raw Subject header), msgN.name and msgN.data
(file name and bytes of each attachment). Recipients containing "refuse" are refused with 550."""
import asyncio, os, socket, sys, time
from email import message_from_bytes
from aiosmtpd.controller import Controller

outdir = sys.argv[1]

class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if 'refuse' in address:
            return '550 mailbox refused'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        base = os.path.join(outdir, 'msg%d' % Handler.count)
        msg = message_from_bytes(envelope.content)
        with open(base + '.subject', 'w') as f:
            f.write(msg.get('Subject', ''))
        for part in msg.walk():
            name = part.get_filename()
            if name:
                with open(base + '.name', 'w') as f:
                    f.write(name)
                with open(base + '.data', 'wb') as f:
                    f.write(part.get_payload(decode=True))
                with open(base + '.type', 'w') as f:
                    f.write(part.get('Content-Type', ''))
        with open(base + '.rcpt', 'w') as f:
            f.write('\n'.join(envelope.rcpt_tos))
        return '250 Message accepted'

s = socket.socket()
s.bind(('127.0.0.1', 0))
port = s.getsockname()[1]
s.close()
controller = Controller(Handler(), hostname='127.0.0.1', port=port)
controller.start()
print(port, flush=True)
while True:
    time.sleep(3600)
