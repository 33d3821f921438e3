// Feeds arbitrary bytes to the PNG reader. Whatever it accepts must be an
// image of the size its header gave; where libpng also reads the file as
// 8-bit RGBA (CRCs not checked), both must give the same pixels.
#include <png.h>

#include "base/stream.h"
#include "uik/libpng_reference.h"
#include "uik/png_reader.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    // Refusals are logged; the log would only slow the search.
    silenceLog();
    if (size == 0 || size > 0x100000)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    unsigned int width = 0, height = 0;
    unsigned char* pixels = loadPNG(file, &width, &height);
    fclose(file);
    if (!pixels)
        return 0;
    if (width == 0 || height == 0 || width > MaxPNGSide || height > MaxPNGSide)
        __builtin_trap();
    // Every byte of the image is written: reading all of it must be defined.
    unsigned int sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i)
        sum += pixels[i];
    pngref::Bytes reference;
    unsigned int refWidth = 0, refHeight = 0;
    if (pngref::decode(data, size, reference, refWidth, refHeight)) {
        if (refWidth != width || refHeight != height ||
            memcmp(reference.data(), pixels, reference.size()) != 0)
            __builtin_trap();
    }
    free(pixels);
    return sum == 0xFFFFFFFFu;
}
