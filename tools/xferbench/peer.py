#!/usr/bin/env python3
"""The native side of the transfer benchmark's references, on loopback.

  peer.py raw SIZE    sends SIZE bytes to the one client that connects
  peer.py bare SIZE   takes SIZE bytes in pieces of 32168 and answers each
                      whole piece with one byte, so the client sends one
                      piece at a time (no framing, no crypto)

Prints "listening on port N" first, then serves one client and exits.
"""
import socket
import sys

PIECE = 32168


def main():
    mode, size = sys.argv[1], int(sys.argv[2])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(f"listening on port {server.getsockname()[1]}", flush=True)
    client, _ = server.accept()
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    if mode == "raw":
        block = bytes(1 << 20)
        left = size
        while left > 0:
            n = min(left, len(block))
            client.sendall(block[:n])
            left -= n
    else:
        got = 0
        in_piece = 0
        while got < size:
            data = client.recv(1 << 16)
            if not data:
                break
            got += len(data)
            in_piece += len(data)
            while in_piece >= PIECE or (got == size and in_piece > 0):
                client.sendall(b"k")
                in_piece = in_piece - PIECE if in_piece >= PIECE else 0
    client.close()


if __name__ == "__main__":
    main()
