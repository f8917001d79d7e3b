/*
 * Builds the replies of the read-only commands List, Show and Search straight from a data folder's
 * history and buffer files. Each command turns what it reads into Listed entries, which pair a
 * Sort-column position with a record. ListOutput then renders them either as one tab-separated
 * line per clip or as a JSON array, through ListLine, JsonString and OneLine. Show reads a single
 * record by its number and then takes its text from the clip buffer, or the picture's path for
 * bitmaps. Read failures become a kStatusFailed Reply that names the data folder, and any other
 * command gets kStatusUsage.
 */
#include "remote/clip_queries.h"

#include "remote/history_search.h"

#include "organize/clip_filter.h"
#include "organize/clip_text_reader.h"
#include "store/clip_record.h"
#include "store/index_paths.h"

#include <cstdio>
#include <vector>

namespace sb::remote {

namespace {

// One row of output: the record together with the position printed for it, so record 0 shows as 1.
struct Listed {
    std::int64_t position;  // as the Sort column shows it
    store::ClipRecord record;
};

// The history's newest `limit` clips, newest first, deleted slots left out.
// A few of a long history are read from its end, record by record.
std::optional<std::vector<Listed>> HistoryNewestFirst(const store::DataFolder& data, std::size_t limit) {
    std::vector<Listed> clips;
    const store::ClipIndex history = data.History();
    // A missing history file counts as an empty history, not an error: the empty vector is
    // returned as a success.
    if (!data.env().FileExists(history.path())) return clips;
    const std::int64_t count = history.Count();
    // Reading backwards pays off only when the wanted clips are a small share. With count 100 and
    // limit 10, 10 < 25 picks the loop below; with count 40 and limit 10, 10 < 10 fails and the
    // whole file is scanned. Deleted slots are skipped, so the loop may read more than `limit`
    // records to fill the list.
    if (limit < static_cast<std::uint64_t>(count) / 4) {
        for (std::int64_t i = count - 1; i >= 0 && clips.size() < limit; --i) {
            auto r = history.Read(i);
            // One failed record read spoils the whole answer; the caller turns nullopt into
            // CannotRead.
            if (!r) return std::nullopt;
            if (!r->IsDeleted()) clips.push_back({PositionOfRecord(i), std::move(*r)});
        }
        return clips;
    }
    // ForEach yields the oldest clip first, so the list is reversed and then cut down to the
    // newest `limit`.
    const bool read = history.ForEach([&](std::int64_t i, const store::ClipRecord& r) {
        if (!r.IsDeleted()) clips.push_back({PositionOfRecord(i), r});
    });
    if (!read) return std::nullopt;
    std::reverse(clips.begin(), clips.end());
    if (clips.size() > limit) clips.resize(limit);
    return clips;
}

// Control characters would break the one-line-a-clip output.
std::string OneLine(std::string_view text) {
    std::string out;
    // Tab and line feed are below 0x20 too, so "a\tb\n" becomes "a b ". Bytes from 0x80 up pass
    // unchanged, so UTF-8 titles survive.
    for (unsigned char c : text) out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    return out;
}

std::string ListLine(const Listed& clip, bool json) {
    if (json)
        return "{\"position\":" + std::to_string(clip.position) + ",\"kind\":" + JsonString(KindName(clip.record.Kind)) +
               ",\"date\":" + JsonString(clip.record.DateText) + ",\"title\":" + JsonString(clip.record.Title) + "}";
    // Only the date and the title go through OneLine; the position and the kind name hold no
    // control characters.
    return std::to_string(clip.position) + "\t" + KindName(clip.record.Kind) + "\t" + OneLine(clip.record.DateText) +
           "\t" + OneLine(clip.record.Title) + "\n";
}

std::string ListOutput(const std::vector<Listed>& clips, std::size_t count, bool json) {
    std::string out = json ? "[" : "";
    // `count` caps the output on its own, separately from clips.size(); Search passes the full
    // size.
    for (std::size_t i = 0; i < clips.size() && i < count; ++i) {
        if (json && i > 0) out += ",";
        out += ListLine(clips[i], json);
    }
    if (json) out += "]\n";
    return out;
}

Reply Failed(std::string text) { return {kStatusFailed, std::move(text) + "\n"}; }

Reply CannotRead(const store::DataFolder& data) {
    return Failed("The history of \"" + data.root().string() + "\" cannot be read.");
}

}  // namespace

// Any value outside these five cases prints as "unknown".
const char* KindName(std::int32_t kind) {
    switch (kind) {
        case store::ckText: return "text";
        case store::ckRtf: return "rich text";
        case store::ckHtml: return "html";
        case store::ckBitmap: return "picture";
        case store::ckRtfHtml: return "rich text and html";
    }
    return "unknown";
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // i moves on by the bytes consumed: one for ASCII and for escapes, n for a copied UTF-8
    // sequence.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // Copy one well-formed UTF-8 sequence, else U+FFFD for the byte.
            const int n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            bool ok = n > 0 && i + n <= text.size();
            for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            if (ok) {
                out.append(text.substr(i, n));
                i += n;
            } else {
                // Only the bad byte is consumed, so the byte after it is tried again as the start
                // of a new sequence.
                out += "\xEF\xBF\xBD";
                ++i;
            }
        }
    }
    return out + "\"";
}

Reply AnswerQuery(const store::DataFolder& data, const Request& request, HistorySearch* kept) {
    if (request.command == Command::Search) {
        // The filter box's scan: the title and the text, any case.
        HistorySearch once;
        // Without a kept searcher, a local one serves this single query, and its texts are dropped
        // on return.
        const auto hits = (kept ? kept : &once)->Find(data, request.text);
        if (!hits) return CannotRead(data);
        std::vector<Listed> found;
        found.reserve(hits->size());
        for (const SearchHit& hit : *hits) {
            // Hits carry only the kind, date and title, so the other record fields stay at their
            // defaults; ListLine reads no other fields.
            Listed clip{PositionOfRecord(hit.position), {}};
            clip.record.Kind = hit.kind;
            clip.record.DateText = hit.date;
            clip.record.Title = hit.title;
            found.push_back(std::move(clip));
        }
        return {kStatusOk, ListOutput(found, found.size(), request.json)};
    }
    store::Env& env = data.env();
    const std::filesystem::path bufferFile = data.File(store::kBufferFile);
    switch (request.command) {
        case Command::List: {
            // A negative count is clamped to 0, which prints nothing, or "[]" in JSON.
            const auto count = static_cast<std::size_t>(std::max<std::int64_t>(request.number, 0));
            const auto clips = HistoryNewestFirst(data, count);
            if (!clips) return CannotRead(data);
            return {kStatusOk, ListOutput(*clips, count, request.json)};
        }
        case Command::Show: {
            // One record read, not the history.
            const store::ClipIndex history = data.History();
            // Position 0 maps to record -1. A failed read of a number outside 0..Count()-1 just
            // means there is no such clip; only a failure inside that range is reported as an
            // unreadable history.
            const std::int64_t number = RecordOfPosition(request.number);
            auto record = history.Read(number);
            if (!record && number >= 0 && number < history.Count()) return CannotRead(data);
            std::optional<Listed> shown;
            // A deleted slot is reported the same way as an absent one.
            if (record && !record->IsDeleted()) shown = Listed{request.number, std::move(*record)};
            const Listed* it = shown ? &*shown : nullptr;
            if (!it)
                return Failed("There is no clip at position " + std::to_string(request.number) +
                              " of the history (--list shows the positions).");
            std::string text;
            if (it->record.Kind == store::ckBitmap) {
                const auto picture = data.ImageOfTitle(store::ViewRole::History, it->record.Title);
                // For a picture, the answer is the image file's path when one is found for the
                // title, and the title itself otherwise.
                text = picture ? picture->string() : it->record.Title;
            } else {
                const store::ClipBuffer buffer = data.Buffer();
                // A non-empty result from Damage stops the read and fails only this clip, not the
                // whole history.
                if (!buffer.Damage(it->record).empty())
                    return Failed("The clip at position " + std::to_string(request.number) + " cannot be read.");
                organize::ClipTextReader reader(env, bufferFile);
                text = std::string(reader.Text(it->record.Kind, it->record.ContentOffset, it->record.HtmlOffset));
            }
            if (request.json)
                return {kStatusOk, "{\"position\":" + std::to_string(it->position) + ",\"kind\":" +
                                       JsonString(KindName(it->record.Kind)) + ",\"date\":" +
                                       JsonString(it->record.DateText) + ",\"title\":" + JsonString(it->record.Title) +
                                       ",\"text\":" + JsonString(text) + "}\n"};
            // Non-empty plain output is made to end in a line feed, so the shell prompt starts on
            // its own line; empty text stays empty.
            if (!text.empty() && text.back() != '\n') text += '\n';
            return {kStatusOk, text};
        }
        default:
            // Search was answered above, so this case catches Add, Copy and the other commands
            // that act on the running program.
            return {kStatusUsage, std::string("--") + CommandName(request.command) + " needs the running program.\n"};
    }
}

}  // namespace sb::remote
