// A minimal PNG reader for the icon sprite sheets: 8-bit RGBA, not
// interlaced, image data through zlib's inflate. CRCs are not checked and
// ancillary chunks are skipped. Sheets come from the device and the current
// folder, so every size is checked before it is used: width and height lie in
// 1 to 16384, the filtered image stays within 64 MiB, one header only, and
// the image data must fill the whole image.
#pragma once

#include <stdio.h>

enum {
    MaxPNGSide = 16384,
    MaxPNGFilteredBytes = 64 * 1024 * 1024,
};

// Reads a PNG image from the stream: a new buffer of width x height x 4 bytes
// (R, G, B, A, rows top-down) that the caller frees with free(), or null
// (with a log line, except for a missing signature). The width and height
// are stored as soon as the header was read (0 before). Other variants than
// 8-bit RGBA are logged and decoded as if they were 8-bit RGBA.
unsigned char* loadPNG(FILE* file, unsigned int* width, unsigned int* height);
