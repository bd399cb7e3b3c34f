#!/usr/bin/env python3
"""A POP3 server that misbehaves on purpose, for the tests of how the client copes.

  pop3_script.py MODE

Listens on a free port of 127.0.0.1, prints it, and serves one connection. Every command
is answered "+OK" at once (CAPA with "-ERR": no capability list; STAT with one message),
except:
  drip      TOP: twenty header lines, one every 0.3 s
  endless   TOP: 300,000 bytes without a line end
  refuse:T  PASS: "-ERR T"
"""
import socket
import sys
import time

mode = sys.argv[1]
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
f = c.makefile("rb")
c.sendall(b"+OK ready\r\n")
for line in f:
    if line.startswith(b"CAPA"):
        c.sendall(b"-ERR\r\n")
    elif line.startswith(b"STAT"):
        c.sendall(b"+OK 1 100\r\n")
    elif line.startswith(b"PASS") and mode.startswith("refuse:"):
        c.sendall(b"-ERR " + mode[7:].encode() + b"\r\n")
    elif line.startswith(b"TOP") and mode == "drip":
        c.sendall(b"+OK\r\n")
        for i in range(20):
            c.sendall(b"X-Slow: %d\r\n" % i)
            time.sleep(0.3)
        c.sendall(b".\r\n")
    elif line.startswith(b"TOP") and mode == "endless":
        c.sendall(b"+OK\r\n" + b"x" * 300000)
        time.sleep(5)
    else:
        c.sendall(b"+OK\r\n")
