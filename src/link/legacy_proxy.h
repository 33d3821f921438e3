// The legacy secure layer: the session layer for devices without the secure
// key exchange. It takes the secure proxy's place in the looper and owns
// channel 5: a Diffie-Hellman exchange modulo a fixed 248-byte prime (one raw
// 248-byte message each way), then every message as one frame
//   [L: 16-bit big-endian][check value: 10 bytes][L enciphered "M2" bytes]
// under the legacy stream cipher, one cipher per direction. It carries no
// login: the application logs in afterwards with its own requests.
#pragma once

#include "link/session_proxy.h"

unsigned int const LEGACY_NUMBER_LENGTH = 248;
unsigned char const LEGACY_GENERATOR = 2;
extern unsigned char const LEGACY_MODULUS[LEGACY_NUMBER_LENGTH];
// Steps of keystream dropped after keying.
unsigned int const LEGACY_DISCARD = 3072;
unsigned int const LEGACY_FRAME_HEADER = 12;
// The legacy proxy answers cast() with itself for this id.
unsigned int const LEGACY_PROXY_INTERFACE_ID = 1003;

// A legacy proxy on the current connection, registered on its channel 5;
// the caller takes the first reference.
ISessionProxy* createLegacyProxy(ILooper* looper);
// Makes one for the looper and gives it the looper's proxy slot.
void installLegacyProxy();
// Whether the proxy is the legacy layer.
bool isLegacyProxy(ISessionProxy* proxy);
