/*
 * Encodes 8-bit RGBA pixels with libpng into a file. The file closes itself on every way out,
 * while the libpng structs are freed by hand before each throw that follows their creation.
 */
#include "tools/PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>

#include "foundation/Error.h"

void WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        throw zep::Error("Cannot write " + path + ": " + std::strerror(errno));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Also null when png itself could not be made, so one check covers both.
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        throw zep::Error("Cannot write " + path + ": out of memory");
    }
    // libpng reports its errors by jumping back here.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        throw zep::Error("Cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, so rgba must hold width * height * 4 bytes: at width 10,
    // row 2 starts at byte 80.
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fflush(file.get()) != 0)
        throw zep::Error("Cannot write " + path + ": " + std::strerror(errno));
}
