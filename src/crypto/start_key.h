// Session keys from the login's master secret: the RFC 3079 asymmetric start
// key of one direction, and its HKDF-SHA1 expansion into the 36 bytes of key
// material a session cipher needs (AES-128 key, then HMAC-SHA1 key).
#pragma once

#include "base/string.h"
#include "base/vector.h"

// (master, send, server): 16 bytes.
vector<unsigned char> getAsymmetricStartKey(string const& master, bool send, bool server);

// The program's key material for one direction (send true: program to device),
// computed as the program's side (server false).
vector<unsigned char> deriveSessionKeyMaterial(string const& master, bool send);

unsigned int const sessionKeyMaterialLength = 36;
unsigned int const sessionAesKeyLength = 16;
unsigned int const sessionMacKeyLength = 20;
