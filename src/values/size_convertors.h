// Convertors of byte counts and bit rates in readable units (B, KiB, MiB,
// GiB; bps, kbps, Mbps, Gbps). Typed text is read back in any of the kind's
// units, or as a plain count of its smallest one.
#pragma once

#include "values/convertor.h"

// Unsigned 32-bit byte count.
IConvertor* bytesConvertor();
// Unsigned 32-bit count of KiB.
IConvertor* kibibytesConvertor();
// Unsigned 64-bit byte count.
IConvertor* bigBytesConvertor();
// Unsigned 32-bit bits per second.
IConvertor* bitrateConvertor();
// Unsigned 64-bit bits per second.
IConvertor* bigBitrateConvertor();

// "4999 B", "4.9 KiB", "4.8 MiB": the byte text of the 32-bit kind.
string bytesToString(unsigned int bytes);
