// libpng as the reference the PNG reader is compared with (native tests and
// the fuzz target only): writing 8-bit RGBA images with a chosen filter and
// IDAT size, and decoding any PNG that libpng itself reads as 8-bit RGBA.
#pragma once

#include <png.h>
#include <string.h>

#include <vector>

namespace pngref {

typedef std::vector<unsigned char> Bytes;

struct WriteOptions {
    int filters = PNG_ALL_FILTERS; // PNG_FILTER_NONE, _SUB, _UP, _AVG, _PAETH or a mix
    size_t idatSize = 8192;        // the largest IDAT chunk libpng writes
    bool ancillary = false;        // gAMA and tEXt before the image data
};

inline void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

inline void noFlush(png_structp) {}

inline Bytes write(Bytes const& rgba, unsigned int width, unsigned int height,
                   WriteOptions const& options) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Bytes();
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filters);
    png_set_compression_buffer_size(png, options.idatSize);
    if (options.ancillary) {
        png_set_gAMA(png, info, 0.45455);
        png_text text;
        memset(&text, 0, sizeof(text));
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("drawn by the tests");
        png_set_text(png, info, &text, 1);
    }
    for (unsigned int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data()) + static_cast<size_t>(y) * width * 4;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct Source {
    unsigned char const* data;
    size_t size;
    size_t at;
};

inline void readBytes(png_structp png, png_bytep data, png_size_t n) {
    Source* s = static_cast<Source*>(png_get_io_ptr(png));
    if (n > s->size - s->at)
        png_error(png, "end of data");
    memcpy(data, s->data + s->at, n);
    s->at += n;
}

inline void quiet(png_structp, png_const_charp) {}

// The pixels of an 8-bit RGBA, non-interlaced image (CRCs not checked), or
// false when libpng refuses the file or it is another variant.
inline bool decode(unsigned char const* data, size_t size, Bytes& rgba, unsigned int& width,
                   unsigned int& height) {
    Source source = {data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readBytes);
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        static_cast<unsigned long long>(width) * height * 4 > 64ull * 1024 * 1024) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    rows.resize(height);
    for (unsigned int y = 0; y < height; ++y)
        rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace pngref
