#pragma once
// The answers of the commands that only read the history: --list, --show and
// --search. The running program gives the same answers through its socket,
// and without a running program they are read from the data folder itself.
#include "remote/request.h"
#include "store/data_folder.h"

namespace sb::remote {

class HistorySearch;

// Positions on the command line are the numbers of the window's Sort
// column: the record number in the history, counted from 1.
inline std::int64_t PositionOfRecord(std::int64_t record) { return record + 1; }
inline std::int64_t RecordOfPosition(std::int64_t position) { return position - 1; }

// Answers List, Show and Search; any other command is refused. `kept` keeps
// the texts of the history between searches (the running program has one).
Reply AnswerQuery(const store::DataFolder& data, const Request& request, HistorySearch* kept = nullptr);

// JSON string literal of UTF-8 text (invalid bytes become U+FFFD).
std::string JsonString(std::string_view text);

// "text", "rich text", "html", "picture", "rich text and html".
const char* KindName(std::int32_t kind);

}  // namespace sb::remote
