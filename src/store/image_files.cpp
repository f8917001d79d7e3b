/*
 * Stores the pictures of bitmap clips. NextImageNumber picks the lowest free number, and
 * ImagePathForTitle turns a title into a path. To write, an RgbImage or caller-held rows become
 * PixelRows, and EncodeBmpInto calls WriteBgrRow once per row. SaveBmp encodes into a per-thread
 * buffer and hands the bytes to Env::ReplaceFileAtomically, while DecodeBmp reads 24- and 32-bit
 * files back into top-down RGB.
 */
#include "image_files.h"

#include "clip_record.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_set>

namespace sb::store {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Put16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

std::uint16_t Get16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

}  // namespace

std::int64_t NextImageNumber(Env& env, const fs::path& imageFolder) {
    std::unordered_set<std::string> names;
    // Names are lowercased so that any spelling counts as taken. An unreadable folder counts as
    // empty and gives 0.
    if (auto entries = env.ListDirectory(imageFolder))
        for (std::string& name : *entries) names.insert(Lower(std::move(name)));
    std::int64_t n = 0;
    while (names.count("image" + std::to_string(n) + ".bmp")) ++n;
    return n;
}

std::optional<fs::path> ImagePathForTitle(Env& env, const fs::path& imageFolder, const std::string& title) {
    // Refuses titles that are empty, contain '/' or NUL, or are exactly "." or "..". Any other
    // title becomes title + ".BMP" in the folder.
    if (title.empty() || title.find('/') != std::string::npos || title.find('\0') != std::string::npos ||
        title == "." || title == "..")
        return std::nullopt;
    return env.ResolveCaseInsensitive(imageFolder, title + ".BMP");
}

namespace {

PixelRows RowsOf(const RgbImage& image) {
    // The rows point into image.rgb with a stride of width * 3, so the result is valid only while
    // `image` is alive and its rgb is not resized.
    return {image.width, image.height, image.rgb.data(), static_cast<std::size_t>(image.width) * 3, PixelLayout::Rgb24};
}

// One BMP row (blue, green, red) from a row of `layout`.
void WriteBgrRow(const std::uint8_t* in, PixelLayout layout, int width, char* out) {
    const auto n = static_cast<std::size_t>(width);
    // Rgb24 swaps red and blue, Bgrx32 copies the first three bytes and skips the fourth, and
    // Bgra32 blends. For example, black at alpha 128 gives (0 + 255*127 + 127)/255 = 127; alpha
    // 255 keeps the colour and alpha 0 gives 255.
    switch (layout) {
    case PixelLayout::Rgb24:
        for (std::size_t x = 0; x < n; ++x, in += 3, out += 3) {
            out[0] = static_cast<char>(in[2]);
            out[1] = static_cast<char>(in[1]);
            out[2] = static_cast<char>(in[0]);
        }
        break;
    case PixelLayout::Bgrx32:
        for (std::size_t x = 0; x < n; ++x, in += 4, out += 3) {
            out[0] = static_cast<char>(in[0]);
            out[1] = static_cast<char>(in[1]);
            out[2] = static_cast<char>(in[2]);
        }
        break;
    case PixelLayout::Bgra32:
        for (std::size_t x = 0; x < n; ++x, in += 4, out += 3) {
            const unsigned a = in[3];
            // Each colour over white, rounded.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<char>((in[c] * a + 255u * (255u - a) + 127u) / 255u);
        }
        break;
    }
}

}  // namespace

std::string EncodeBmp(const RgbImage& image) {
    std::string out;
    EncodeBmpInto(RowsOf(image), out);
    return out;
}

void EncodeBmpInto(const PixelRows& image, std::string& out) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, rounded up to 16,
    // leaving one padding byte.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) * 3 + 3) & ~std::size_t(3);
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(image.height);
    const std::size_t headerBytes = 14 + 40;
    // resize() keeps the capacity: a buffer used before is not allocated again.
    out.resize(headerBytes + pixelBytes);
    // Only the header is cleared, because the loop below writes every pixel byte, padding
    // included.
    std::fill_n(out.begin(), headerBytes, '\0');
    out[0] = 'B';
    out[1] = 'M';
    // File size goes at 2, data offset at 10 and info header size at 14, then width, height, one
    // plane and 24 bits. Compression at 30 stays 0 from the clearing.
    PutInt32(&out[2], static_cast<std::int32_t>(out.size()));
    PutInt32(&out[10], static_cast<std::int32_t>(headerBytes));
    PutInt32(&out[14], 40);
    PutInt32(&out[18], image.width);
    PutInt32(&out[22], image.height);  // positive: rows stored bottom-up
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    PutInt32(&out[34], static_cast<std::int32_t>(pixelBytes));
    PutInt32(&out[38], 2835);  // 72 dpi
    PutInt32(&out[42], 2835);
    const std::size_t padding = rowBytes - static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        // Source row y lands at height - 1 - y, turning top-down input into bottom-up storage.
        char* row = &out[headerBytes + rowBytes * static_cast<std::size_t>(image.height - 1 - y)];
        WriteBgrRow(image.pixels + image.stride * static_cast<std::size_t>(y), image.layout, image.width, row);
        std::fill_n(row + (rowBytes - padding), padding, '\0');
    }
}

std::optional<RgbImage> DecodeBmp(std::string_view b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::int64_t dataOffset = GetInt32(&b[10]);
    const std::int32_t width = GetInt32(&b[18]);
    const std::int32_t rawHeight = GetInt32(&b[22]);
    const int bits = Get16(b, 28);
    const std::int32_t compression = GetInt32(&b[30]);
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || (bits != 24 && bits != 32)) return std::nullopt;
    // Compression 3 is accepted only at 32 bits, and its masks are not read: bytes are taken as
    // blue, green, red, as for uncompressed files.
    if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const std::int64_t height = bottomUp ? rawHeight : -static_cast<std::int64_t>(rawHeight);
    const std::int64_t bpp = bits / 8;
    // Computed in 64 bits. The width and height caps come first in the same condition below, so
    // the bounds product cannot overflow. A 24-bit width of 3 gives (9 + 3) & ~3 = 12.
    const std::int64_t rowBytes = (width * bpp + 3) & ~std::int64_t(3);
    if (dataOffset < 0 || width > 1 << 16 || height > 1 << 16 ||
        dataOffset + rowBytes * height > static_cast<std::int64_t>(b.size()))
        return std::nullopt;
    RgbImage img;
    img.width = width;
    img.height = static_cast<int>(height);
    img.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::int64_t y = 0; y < height; ++y) {
        // For a bottom-up file the last stored row is the top row. The fourth byte of a 32-bit
        // pixel is skipped.
        const std::int64_t srcRow = bottomUp ? height - 1 - y : y;
        const char* row = &b[static_cast<std::size_t>(dataOffset + rowBytes * srcRow)];
        for (std::int64_t x = 0; x < width; ++x) {
            const std::size_t dst = static_cast<std::size_t>((y * width + x) * 3);
            img.rgb[dst + 0] = static_cast<std::uint8_t>(row[x * bpp + 2]);
            img.rgb[dst + 1] = static_cast<std::uint8_t>(row[x * bpp + 1]);
            img.rgb[dst + 2] = static_cast<std::uint8_t>(row[x * bpp + 0]);
        }
    }
    return img;
}

Status SaveBmp(Env& env, const fs::path& path, const RgbImage& image) {
    // std::max keeps negative sizes from wrapping. Zero sizes with an empty rgb pass here but are
    // refused by the PixelRows overload.
    if (image.rgb.size() != static_cast<std::size_t>(std::max(image.width, 0)) * static_cast<std::size_t>(std::max(image.height, 0)) * 3)
        return Status::Error("Cannot save an empty or inconsistent picture as \"" + path.string() + "\"");
    return SaveBmp(env, path, RowsOf(image));
}

Status SaveBmp(Env& env, const fs::path& path, const PixelRows& image) {
    const std::size_t pixelBytes = image.layout == PixelLayout::Rgb24 ? 3 : 4;
    if (image.width <= 0 || image.height <= 0 || !image.pixels ||
        image.stride < static_cast<std::size_t>(image.width) * pixelBytes)
        return Status::Error("Cannot save an empty or inconsistent picture as \"" + path.string() + "\"");
    // Kept for the next picture unless it is unusually large.
    constexpr std::size_t kKeptBufferBytes = 64u << 20;
    // One buffer per thread, reused from picture to picture. It holds the bytes until the replace
    // returns, and only then is it released if over 64 MB.
    thread_local std::string buffer;
    EncodeBmpInto(image, buffer);
    Status status = env.ReplaceFileAtomically(path, buffer);
    if (buffer.capacity() > kKeptBufferBytes) std::string().swap(buffer);
    return status;
}

std::int64_t NextImageNumber(const fs::path& imageFolder) { return NextImageNumber(DefaultEnv(), imageFolder); }
std::optional<fs::path> ImagePathForTitle(const fs::path& imageFolder, const std::string& title) {
    return ImagePathForTitle(DefaultEnv(), imageFolder, title);
}
Status SaveBmp(const fs::path& path, const RgbImage& image) { return SaveBmp(DefaultEnv(), path, image); }

}  // namespace sb::store
