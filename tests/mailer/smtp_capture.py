#!/usr/bin/python3
"""A real mail server for the tests: aiosmtpd on 127.0.0.1:PORT that keeps
the one message it receives in OUTDIR: message.bin (the message bytes as the
server took them) and envelope.json (HELO name, sender, recipients, written
last). Prints "ready" once it listens; ends when its standard input closes.

usage: smtp_capture.py PORT OUTDIR
"""
import json
import os
import sys

from aiosmtpd.controller import Controller


class Capture:
    def __init__(self, outdir):
        self.outdir = outdir

    def _write(self, name, data):
        tmp = os.path.join(self.outdir, name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, os.path.join(self.outdir, name))

    async def handle_DATA(self, server, session, envelope):
        self._write("message.bin", envelope.original_content)
        self._write("envelope.json", json.dumps({
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
        }).encode())
        return "250 Message accepted for delivery"


def main():
    port, outdir = int(sys.argv[1]), sys.argv[2]
    controller = Controller(Capture(outdir), hostname="127.0.0.1", port=port)
    controller.start()
    print("ready", flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
