/*
 * Undoes an HTTP Content-Encoding on a cached body by running the listed codings in reverse order.
 * Each decoder streams through a 64 KiB chunk and gives up before its output would pass the cap. A
 * result counts only if the stream ended cleanly. DecodeBody passes each stage's output to the
 * next, and it returns nullopt as soon as any stage fails, any coding is unknown, or any stage's
 * result exceeds the cap.
 */
#include "web/cache/body_decoding.h"

#include "web/cache/http_head.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <vector>

namespace sb::web::cache {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// windowBits: 15 + 32 detects a gzip or zlib header; -15 is raw deflate.
std::optional<std::string> Inflate(std::string_view data, std::size_t cap, int windowBits) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK) return std::nullopt;
    std::string out;
    std::vector<unsigned char> chunk(kChunk);
    std::size_t consumed = 0;
    int rc = Z_OK;
    while (true) {
        // zlib counts in 32-bit units: feed large inputs a piece at a time.
        if (zs.avail_in == 0 && consumed < data.size()) {
            // Each piece is capped at 2^30 bytes so that its size fits zlib's 32-bit avail_in.
            const std::size_t piece = std::min<std::size_t>(data.size() - consumed, 1u << 30);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
            zs.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - zs.avail_out;
        // The cap is checked before appending, so a result of exactly cap bytes is accepted and
        // one byte more is refused.
        if (out.size() + produced > cap) break;
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) break;  // damaged data, or no progress possible (cut short)
        // All input has been handed over and this round produced nothing, so the stream was cut
        // short before its end marker.
        if (zs.avail_in == 0 && consumed == data.size() && produced == 0) {
            rc = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    // Only a stream that reached its end marker counts; a break caused by the cap or by damage
    // yields nullopt.
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

// ASCII-only lowercasing, enough for the coding names compared in DecodeBody.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<std::string> InflateGzipOrZlib(std::string_view data, std::size_t cap) {
    return Inflate(data, cap, 15 + 32);
}

std::optional<std::string> InflateRaw(std::string_view data, std::size_t cap) { return Inflate(data, cap, -15); }

std::optional<std::string> DecodeBrotli(std::string_view data, std::size_t cap) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::nullopt;
    std::string out;
    std::vector<std::uint8_t> chunk(kChunk);
    std::size_t availIn = data.size();
    const std::uint8_t* nextIn = reinterpret_cast<const std::uint8_t*>(data.data());
    BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    bool ok = false;
    while (true) {
        std::size_t availOut = chunk.size();
        std::uint8_t* nextOut = chunk.data();
        // All input is given at once, so a result of NEEDS_MORE_INPUT means the data ended early
        // and the loop breaks without ok.
        rc = BrotliDecoderDecompressStream(state, &availIn, &nextIn, &availOut, &nextOut, nullptr);
        const std::size_t produced = chunk.size() - availOut;
        if (out.size() + produced > cap) break;
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (rc == BROTLI_DECODER_RESULT_SUCCESS) {
            ok = availIn == 0;  // trailing bytes after the stream: not a clean body
            break;
        }
        if (rc != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;  // error, or the input ends early
    }
    BrotliDecoderDestroyInstance(state);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::string> DecodeZstd(std::string_view data, std::size_t cap) {
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream) return std::nullopt;
    // Refuse frames that want a window beyond what the cap could use.
    ZSTD_DCtx_setParameter(stream, ZSTD_d_windowLogMax, 27);
    std::string out;
    std::vector<char> chunk(kChunk);
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    bool ok = false;
    std::size_t lastRc = 1;
    while (true) {
        ZSTD_outBuffer outBuf{chunk.data(), chunk.size(), 0};
        const std::size_t rc = ZSTD_decompressStream(stream, &outBuf, &in);
        if (ZSTD_isError(rc)) break;
        if (out.size() + outBuf.pos > cap) break;
        out.append(chunk.data(), outBuf.pos);
        lastRc = rc;
        // Decoding is finished once all input is consumed and the output chunk was not filled,
        // meaning the decoder had nothing more to flush.
        if (in.pos == in.size && outBuf.pos < outBuf.size) {
            ok = lastRc == 0;  // 0: the last frame is complete
            break;
        }
    }
    ZSTD_freeDStream(stream);
    // Empty input holds no frame at all and is refused, even though the loop may end with ok set.
    if (!ok || data.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> DecodeBody(std::string_view body, std::string_view contentEncoding, std::size_t cap) {
    std::vector<std::string> codings;
    // For example "gzip, br" becomes {"gzip","br"}. The loop below walks it backwards, undoing br
    // first and then gzip.
    for (std::string_view part : SplitList(contentEncoding)) codings.push_back(Lower(part));
    std::string current(body);
    // With no codings the body is returned as it is, but only if it is within the cap.
    if (codings.empty() && current.size() > cap) return std::nullopt;
    for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
        const std::string& c = *it;
        std::optional<std::string> next;
        if (c == "identity") {
            next = std::move(current);
        } else if (c == "gzip" || c == "x-gzip") {
            next = InflateGzipOrZlib(current, cap);
        } else if (c == "deflate") {
            // Meant to be zlib-wrapped; some servers send raw deflate.
            next = InflateGzipOrZlib(current, cap);
            // If the zlib-wrapped attempt fails, the same input is tried again as raw deflate.
            if (!next) next = InflateRaw(current, cap);
        } else if (c == "br") {
            next = DecodeBrotli(current, cap);
        } else if (c == "zstd") {
            next = DecodeZstd(current, cap);
        }
        // An unknown coding leaves next empty, which fails the whole decode. The size check also
        // catches identity, which moves the body through without checking it against the cap.
        if (!next || next->size() > cap) return std::nullopt;
        current = std::move(*next);
    }
    return current;
}

}  // namespace sb::web::cache
