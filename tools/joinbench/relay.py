#!/usr/bin/env python3
"""Counts the bytes of one client's connection: a UDP relay on 127.0.0.1
between the joining host and the server.

  relay.py SERVER_PORT

Prints "relay PORT" once bound; the client connects to PORT. Datagrams from
the first address that sends to PORT go to the server, the server's answers
go back to that address. On SIGTERM (or SIGINT) it prints
  relay to_client=BYTES to_server=BYTES datagrams_to_client=N
(UDP payload bytes) and ends.
"""
import select
import signal
import socket
import sys


USAGE = "usage: relay.py SERVER_PORT\nRelays one client's UDP connection to the server on 127.0.0.1 and counts its bytes.\n"


def main():
    if sys.argv[1:] == ["--help"]:
        sys.stdout.write(USAGE)
        sys.exit(0)
    if len(sys.argv) != 2 or not sys.argv[1].isdigit() or not 0 < int(sys.argv[1]) < 65536:
        sys.stderr.write(USAGE)
        sys.exit(2)
    server = ("127.0.0.1", int(sys.argv[1]))
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    for s in (front, back):
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
    counts = {"to_client": 0, "to_server": 0, "datagrams_to_client": 0}

    def report(*_):
        print("relay " + " ".join("%s=%d" % item for item in counts.items()), flush=True)
        sys.exit(0)

    signal.signal(signal.SIGTERM, report)
    signal.signal(signal.SIGINT, report)
    print("relay %d" % front.getsockname()[1], flush=True)
    client = None
    while True:
        ready, _, _ = select.select([front, back], [], [])
        if front in ready:
            data, sender = front.recvfrom(65536)
            if client is None:
                client = sender
            if sender == client:
                back.sendto(data, server)
                counts["to_server"] += len(data)
        if back in ready:
            data, sender = back.recvfrom(65536)
            if sender == server and client is not None:
                front.sendto(data, client)
                counts["to_client"] += len(data)
                counts["datagrams_to_client"] += 1


if __name__ == "__main__":
    main()
