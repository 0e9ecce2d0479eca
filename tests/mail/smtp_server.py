"""A local SMTP server for the feedback-mail test: STARTTLS and a login required (or, with
--plain, neither offered), each mail kept as N.eml with its envelope sender in N.from.
Listens on 127.0.0.1 only, writes its port to PORTFILE once ready, and stops by itself after
--lifetime seconds if nobody stops it first."""
import argparse
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Keep:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".from", "w") as f:
            f.write(envelope.mail_from)
        with open(base + ".part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(base + ".part", base + ".eml")
        return "250 OK kept"


def main():
    a = argparse.ArgumentParser()
    a.add_argument("folder")
    a.add_argument("portfile")
    a.add_argument("--cert")
    a.add_argument("--key")
    a.add_argument("--user", default="game")
    a.add_argument("--password", required=True)
    a.add_argument("--plain", action="store_true")
    a.add_argument("--lifetime", type=float, default=60)
    o = a.parse_args()

    def check(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == o.user.encode()
              and auth_data.password == o.password.encode())
        return AuthResult(success=ok)

    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    kwargs = dict(authenticator=check, auth_required=True)
    if o.plain:
        kwargs.update(auth_require_tls=False)
    else:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(o.cert, o.key)
        kwargs.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    controller = Controller(Keep(o.folder), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    with open(o.portfile + ".part", "w") as f:
        f.write(str(port))
    os.rename(o.portfile + ".part", o.portfile)
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    done.wait(o.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
