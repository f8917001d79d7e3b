#pragma once
// Numbered picture files of bitmap clips and the BMP format they are kept in.
#include "env.h"
#include "status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::store {

namespace fs = std::filesystem;

// The smallest n >= 0 for which `imageFolder` holds no "Image<n>.bmp" (in
// any spelling of the name). Numbers of trashed images are reused.
std::int64_t NextImageNumber(Env& env, const fs::path& imageFolder);
std::int64_t NextImageNumber(const fs::path& imageFolder);  // through DefaultEnv()

// The picture of a bitmap clip: imageFolder + title + ".BMP", matched without
// regard to case. A title that is not a plain file name has no picture.
std::optional<fs::path> ImagePathForTitle(Env& env, const fs::path& imageFolder, const std::string& title);
std::optional<fs::path> ImagePathForTitle(const fs::path& imageFolder, const std::string& title);  // DefaultEnv()

// A picture as 8-bit RGB triples, rows top to bottom.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
};

// A picture held elsewhere (e.g. an image the window layer decoded), read
// row by row, so that the BMP writer takes the pixels straight from it.
enum class PixelLayout {
    Rgb24,   // bytes R, G, B
    Bgrx32,  // bytes B, G, R, unused
    Bgra32,  // bytes B, G, R, alpha (not premultiplied): laid onto white, as a BMP keeps no transparency
};
struct PixelRows {
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr;  // the top row
    std::size_t stride = 0;                // bytes from one row to the next
    PixelLayout layout = PixelLayout::Rgb24;
};

// Encodes a standard 24-bit uncompressed BMP file.
std::string EncodeBmp(const RgbImage& image);
// The same into `out`, whose memory is reused.
void EncodeBmpInto(const PixelRows& image, std::string& out);
// Decodes 24- and 32-bit uncompressed BMP files; nullopt for anything else
// or for damaged data.
std::optional<RgbImage> DecodeBmp(std::string_view bytes);

// Writes the image as a BMP file, replacing the file atomically (durable on
// success).
Status SaveBmp(Env& env, const fs::path& path, const RgbImage& image);
Status SaveBmp(const fs::path& path, const RgbImage& image);  // through DefaultEnv()
// The same from rows held elsewhere. The file's bytes are built in a buffer
// kept for the next picture (a 1080p picture is 6 MB).
Status SaveBmp(Env& env, const fs::path& path, const PixelRows& image);

}  // namespace sb::store
