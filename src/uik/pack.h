// Packing of small number lists into byte strings, as used for provider names.
#pragma once

#include "base/string.h"
#include "base/vector.h"

// Two bytes per value: its low 16 bits, little-endian, in order.
string packArray16(vector<unsigned int> const& values);
// Four bytes per value, little-endian, in order.
string packArray32(vector<unsigned int> const& values);
