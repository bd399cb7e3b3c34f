#!/usr/bin/env python3
"""An SMTP server for the mail tests: every message it accepts is written to a folder
as one .eml file, preceded by X-Mail-From and X-Rcpt-To lines with the envelope.

  smtp_sink.py PORT FOLDER [--auth USER:PASSWORD] [--tls CERT KEY] [--starttls]

--tls makes it implicit TLS (as on port 465); with --starttls the same certificate is
offered through STARTTLS on a plain connection instead. With --auth, mail is accepted only after
a successful AUTH PLAIN/LOGIN. Prints READY once it listens; ends on SIGTERM.
"""
import argparse
import os
import signal
import ssl
import threading
import uuid

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Sink:
    def __init__(self, folder):
        self.folder = folder

    async def handle_DATA(self, server, session, envelope):
        name = os.path.join(self.folder, uuid.uuid4().hex)
        with open(name + ".tmp", "wb") as f:
            f.write(b"X-Mail-From: " + envelope.mail_from.encode() + b"\r\n")
            f.write(b"X-Rcpt-To: " + ",".join(envelope.rcpt_tos).encode() + b"\r\n")
            f.write(envelope.original_content)
        os.rename(name + ".tmp", name + ".eml")
        return "250 OK"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("port", type=int)
    p.add_argument("folder")
    p.add_argument("--auth")
    p.add_argument("--tls", nargs=2)
    p.add_argument("--starttls", action="store_true")
    a = p.parse_args()

    kwargs = {}
    if a.auth:
        user, password = a.auth.split(":", 1)

        def check(server, session, envelope, mechanism, data):
            ok = (isinstance(data, LoginPassword) and data.login == user.encode()
                  and data.password == password.encode())
            return AuthResult(success=ok, handled=False)

        kwargs.update(authenticator=check, auth_required=True, auth_require_tls=False)
    if a.tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.tls[0], a.tls[1])
        if a.starttls:
            kwargs["tls_context"] = ctx
        else:
            kwargs["ssl_context"] = ctx

    controller = Controller(Sink(a.folder), hostname="127.0.0.1", port=a.port, **kwargs)
    controller.start()
    print("READY", flush=True)
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())
    done.wait()
    controller.stop()


if __name__ == "__main__":
    main()
