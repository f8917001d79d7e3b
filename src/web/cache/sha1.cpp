/*
 * Computes the SHA-1 digest of a byte string in one call. Sha1 feeds each whole 64-byte block to
 * Block, which updates the five-word state, then pads the remainder into one or two final blocks
 * and writes the state out big-endian.
 */
#include "web/cache/sha1.h"

#include <cstring>

namespace sb::web::cache {
namespace {

// n is 1, 5 or 30 here, never 0 or 32, so both shifts stay within range.
std::uint32_t Rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void Block(std::uint32_t h[5], const std::uint8_t* p) {
    std::uint32_t w[80];
    // Message words are read big-endian from the block.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) |
               (std::uint32_t{p[4 * i + 2]} << 8) | std::uint32_t{p[4 * i + 3]};
    // Expands the 16 message words to 80 by XOR and a one-bit rotation.
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        // The mixing function and constant change every 20 rounds.
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        // Unsigned arithmetic wraps modulo 2^32, as the algorithm requires.
        const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view data) {
    std::uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t left = data.size();
    for (; left >= 64; left -= 64, p += 64) Block(h, p);
    // The tail, the 0x80 marker and the length in bits, in one or two blocks.
    std::uint8_t tail[128] = {};
    std::memcpy(tail, p, left);
    tail[left] = 0x80;
    // The padding needs 9 bytes after the data, the marker plus an 8-byte length. 55 leftover
    // bytes fit one block (55 + 9 = 64), while 56 need two.
    const std::size_t blocks = left + 9 <= 64 ? 1 : 2;
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    // The bit length goes big-endian into the last 8 bytes of the last block.
    for (int i = 0; i < 8; ++i) tail[blocks * 64 - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t b = 0; b < blocks; ++b) Block(h, tail + 64 * b);
    std::array<std::uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

}  // namespace sb::web::cache
