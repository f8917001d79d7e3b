/*
 * Reads RTF into the RichText model, or straight into its plain text. Reader scans the input once.
 * Braces save and restore a State on a stack, control words are looked up in WordTable and change
 * that state or emit characters, and each character goes through EmitChar and Output to the
 * group's destination. The destination is the text runs, the font table, the colour table or
 * nowhere. Limits on group depth, text bytes, pieces, table entries and word length bound the work
 * on large or damaged input. ReadRtfPlainTextInto uses the text-only instantiation when the input
 * is too short to reach the piece limit, and the full reader otherwise.
 */
#include "capture/rtf_reader.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture/text_encoding.h"

namespace sb::capture {
namespace {

// Where the text of a group goes.
enum class Dest { kText, kFontTable, kColorTable, kSkip };

// What a control word does; words not listed are ignored.
enum class Word {
  kSkipDest, kFontTable, kColorTable,
  kPar, kLine, kTab, kCell, kRow, kChar,
  kBold, kItalic, kUnderline, kUnderlineNone, kStrike, kHidden,
  kFontSize, kColor, kFont, kPlain, kPard,
  kAlignLeft, kAlignCenter, kAlignRight, kAlignJustify,
  kUnicode, kUnicodeSkip, kCodePage, kBin, kRed, kGreen, kBlue,
};

struct WordInfo {
  Word word;
  char32_t ch = 0;  // for kChar
};

// The table is built on the first call and kept for the program's life. Its keys are views of
// string literals, so they stay valid.
const std::unordered_map<std::string_view, WordInfo>& WordTable() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<std::string_view, WordInfo>;
    // Destinations whose text is not part of the document.
    for (std::string_view d :
         {"stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
          "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
          "atnauthor", "fldinst", "xe", "tc", "txe", "rxe", "listtable", "listoverridetable",
          "revtbl", "rsidtbl", "filetbl", "pntext", "pntxta", "pntxtb", "pn", "listtext",
          "nonshppict", "shpinst", "sp", "sn", "sv", "themedata", "colorschememapping",
          "latentstyles", "datastore", "xmlnstbl", "generator", "bkmkstart", "bkmkend",
          "template", "comment", "title", "subject", "author", "operator", "keywords",
          "doccomm", "company", "docvar", "userprops", "private", "mmathPr", "ftnsep",
          "ftnsepc", "aftnsep", "aftnsepc", "ftncn", "aftncn", "protusertbl", "objdata",
          "pgdsctbl", "defchp", "defpap", "buptim", "creatim", "printim", "revtim"}) {
      // The destination belongs to the group's State, so all text up to the group's closing brace
      // is dropped.
      t->emplace(d, WordInfo{Word::kSkipDest});
    }
    t->emplace("fonttbl", WordInfo{Word::kFontTable});
    t->emplace("colortbl", WordInfo{Word::kColorTable});
    // A section or page break ends a paragraph just as \par does.
    for (std::string_view d : {"par", "sect", "page"}) t->emplace(d, WordInfo{Word::kPar});
    t->emplace("line", WordInfo{Word::kLine});
    t->emplace("tab", WordInfo{Word::kTab});
    t->emplace("cell", WordInfo{Word::kCell});
    t->emplace("nestcell", WordInfo{Word::kCell});
    t->emplace("row", WordInfo{Word::kRow});
    const std::pair<std::string_view, char32_t> chars[] = {
        {"emdash", 0x2014},   {"endash", 0x2013},    {"emspace", 0x2003},
        {"enspace", 0x2002},  {"qmspace", 0x2005},   {"bullet", 0x2022},
        {"lquote", 0x2018},   {"rquote", 0x2019},    {"ldblquote", 0x201C},
        {"rdblquote", 0x201D}, {"zwj", 0x200D},      {"zwnj", 0x200C},
        {"ltrmark", 0x200E},  {"rtlmark", 0x200F},
    };
    for (const auto& [name, ch] : chars) t->emplace(name, WordInfo{Word::kChar, ch});
    t->emplace("b", WordInfo{Word::kBold});
    t->emplace("i", WordInfo{Word::kItalic});
    for (std::string_view u :
         {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth",
          "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
          "ulwave"}) {
      t->emplace(u, WordInfo{Word::kUnderline});
    }
    t->emplace("ulnone", WordInfo{Word::kUnderlineNone});
    t->emplace("strike", WordInfo{Word::kStrike});
    t->emplace("striked", WordInfo{Word::kStrike});
    t->emplace("v", WordInfo{Word::kHidden});
    t->emplace("fs", WordInfo{Word::kFontSize});
    t->emplace("cf", WordInfo{Word::kColor});
    t->emplace("f", WordInfo{Word::kFont});
    t->emplace("plain", WordInfo{Word::kPlain});
    t->emplace("pard", WordInfo{Word::kPard});
    t->emplace("ql", WordInfo{Word::kAlignLeft});
    t->emplace("qc", WordInfo{Word::kAlignCenter});
    t->emplace("qr", WordInfo{Word::kAlignRight});
    t->emplace("qj", WordInfo{Word::kAlignJustify});
    t->emplace("qd", WordInfo{Word::kAlignJustify});
    t->emplace("u", WordInfo{Word::kUnicode});
    t->emplace("uc", WordInfo{Word::kUnicodeSkip});
    t->emplace("ansicpg", WordInfo{Word::kCodePage});
    t->emplace("bin", WordInfo{Word::kBin});
    t->emplace("red", WordInfo{Word::kRed});
    t->emplace("green", WordInfo{Word::kGreen});
    t->emplace("blue", WordInfo{Word::kBlue});
    return t;
  }();
  return *table;
}

// 24 half-points is 12 points, the same as kDefaultPointSize.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;  // 1638 points, the largest size editors offer
constexpr std::size_t kMaxFontNameBytes = 256;
constexpr std::size_t kMaxTableEntries = 4096;
constexpr int kMaxUnicodeSkip = 1000;
constexpr std::size_t kMaxWordLength = 32;

// The reading state that a group saves and its end restores.
struct State {
  Dest dest = Dest::kText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  int halfPoints = kDefaultHalfPoints;
  int colorIndex = 0;
  int font = -1;  // -1: no \f given, the viewer's font
  int unicodeSkip = 1;
  Alignment alignment = Alignment::kLeft;

  void ResetCharacter() {
    bold = italic = underline = strike = hidden = false;
    halfPoints = kDefaultHalfPoints;
    colorIndex = 0;
    font = -1;
  }
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string TrimBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// kPlain: only the text is kept, appended to `plain` as RichText::PlainText()
// would give it: no runs, formats, fonts or colours. Everything that decides
// which characters are text (destinations, hidden text, \uc skips, code page,
// the text limit) is the same code in both forms.
template <bool kPlain>
class Reader {
 public:
  explicit Reader(std::string_view in, std::string* plain = nullptr)
      : in_(in), textLimit_(std::min(kMaxRtfTextBytes, in.size() * 4 + 1024)), plain_(plain) {}

  RichText Read() {
    static_assert(!kPlain);
    Scan();
    // A last paragraph without a closing \par is kept when it has runs. It is dropped when reading
    // stopped at the piece limit.
    if (!current_.runs.empty() && pieces_ < kMaxRtfPieces) {
      doc_.paragraphs.push_back(std::move(current_));
    }
    return std::move(doc_);
  }

  // The caller makes sure that the input is too short to reach the piece
  // limit: runs are not counted here.
  void ReadPlain() {
    static_assert(kPlain);
    Scan();
    // Every ended paragraph was followed by "\n"; an empty last one is no
    // paragraph, so its separator goes.
    if (paragraphs_ > 0 && plain_->size() == paragraphStart_) plain_->pop_back();
  }

 private:
  void Scan() {
    // done_ is set when the outer group closes, on an unmatched '}', and when the text or piece
    // limit is reached.
    while (!done_ && pos_ < in_.size()) {
      const char c = in_[pos_++];
      switch (c) {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ReadControl();
          break;
        // Line ends and NULs in the RTF source are layout, not text.
        case '\r':
        case '\n':
        case '\0':
          break;
        default:
          if constexpr (kPlain) {
            if (skipPending_ == 0 && highSurrogate_ == 0 && IsPlainTextByte(c)) {
              PlainTextSpan();
              break;
            }
          }
          if (ConsumeSkipped()) break;
          if (c == '\t') {
            EmitChar('\t');
          } else if (static_cast<std::uint8_t>(c) >= 0x20) {
            EmitByte(static_cast<std::uint8_t>(c));
          }
      }
    }
  }

  // The text-only pass takes a span of ordinary characters at once: each
  // of them would go through EmitByte and Output unchanged, one at a time.
  static bool IsPlainTextByte(char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b >= 0x20 && b < 0x7F && c != '{' && c != '}' && c != '\\';
  }

  void PlainTextSpan() {
    // The span starts at the byte Scan has just read.
    const std::size_t start = pos_ - 1;
    std::size_t end = pos_;
    while (end < in_.size() && IsPlainTextByte(in_[end])) ++end;
    pos_ = end;
    // Other destinations and hidden text keep nothing in this pass.
    if (state_.dest != Dest::kText || state_.hidden) return;
    std::size_t n = end - start;
    const std::size_t room = textLimit_ > textBytes_ ? textLimit_ - textBytes_ : 0;
    // With 10 bytes of room and a span of 25, 10 bytes are kept and reading stops.
    if (n > room) {
      n = room;
      done_ = true;
    }
    plain_->append(in_.data() + start, n);
    textBytes_ += n;
  }

  void OpenGroup() {
    skipPending_ = 0;
    // Past the depth limit groups are only counted, so CloseGroup can match them without popping a
    // saved state.
    if (stack_.size() >= static_cast<std::size_t>(kMaxRtfGroupDepth)) {
      ++overflowDepth_;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    skipPending_ = 0;
    if (overflowDepth_ > 0) {
      --overflowDepth_;
      return;
    }
    // A '}' with no open group ends the reading.
    if (stack_.empty()) {
      done_ = true;
      return;
    }
    // A font entry whose ';' is missing is stored when its group closes.
    if (state_.dest == Dest::kFontTable) FinishFontName();
    state_ = stack_.back();
    stack_.pop_back();
    // The restored state may format text differently, so the next character's format is worked out
    // again.
    formatDirty_ = true;
    // Anything after the document's own group is ignored.
    if (stack_.empty()) done_ = true;  // the document's own group has ended
  }

  // True when the character just read is part of a \u fallback.
  bool ConsumeSkipped() {
    if (skipPending_ == 0) return false;
    --skipPending_;
    return true;
  }

  void ReadControl() {
    // A backslash as the last byte is ignored.
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    // A backslash followed by a non-letter is a control symbol, one character long.
    if (!IsAlpha(c)) {
      ++pos_;
      ReadSymbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && IsAlpha(in_[pos_])) ++pos_;
    const std::size_t length = pos_ - start;
    bool negative = false;
    // A '-' belongs to the parameter only when a digit follows it.
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    bool hasParam = false;
    std::int64_t value = 0;
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      // Digits past 2^40 are still consumed but no longer added. The value is then clamped to 32
      // bits, so a huge \fs ends as INT32_MAX before TextWord clamps it to 3276.
      if (value < (std::int64_t{1} << 40)) value = value * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) value = -value;
    value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
    // One space after a control word is its delimiter and is not text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    // An over-long name is no word of RTF; its parameter is still consumed.
    const std::string_view name =
        length <= kMaxWordLength ? in_.substr(start, length) : std::string_view{};
    ControlWord(name, hasParam, static_cast<int>(value));
  }

  void ReadSymbol(char c) {
    // \'hh gives one byte from two hex digits. With a bad digit nothing is emitted and the digits
    // are read afterwards as ordinary text.
    if (c == '\'') {
      int byte = -1;
      if (pos_ + 1 < in_.size()) {
        const int high = HexValue(in_[pos_]);
        const int low = HexValue(in_[pos_ + 1]);
        if (high >= 0 && low >= 0) {
          byte = high * 16 + low;
          pos_ += 2;
        }
      }
      if (ConsumeSkipped() || byte < 0) return;
      EmitByte(static_cast<std::uint8_t>(byte));
      return;
    }
    // \* marks its group as ignorable whether or not the next word is known.
    if (c == '*') {
      state_.dest = Dest::kSkip;
      return;
    }
    if (ConsumeSkipped()) return;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        EmitChar(static_cast<char32_t>(c));
        break;
      case '~':
        EmitChar(0x00A0);
        break;
      case '_':
        EmitChar(0x2011);
        break;
      // A backslash before a line end acts as \par.
      case '\r':
      case '\n':
        EndParagraph();
        break;
      default:  // \- optional hyphen, \: index entry, \| formula, anything else
        break;
    }
  }

  void ControlWord(std::string_view name, bool hasParam, int param) {
    const auto& table = WordTable();
    const auto it = table.find(name);
    if (it == table.end()) {
      ConsumeSkipped();
      return;
    }
    const WordInfo info = it->second;
    // \bin is handled before the destination checks, so binary data is stepped over in skipped
    // groups too, and never past the input's end.
    if (info.word == Word::kBin) {
      // Binary data is never text: step over it, but not past the end.
      const std::size_t count = param > 0 ? static_cast<std::size_t>(param) : 0;
      pos_ += std::min(count, in_.size() - pos_);
      ConsumeSkipped();
      return;
    }
    if (info.word == Word::kUnicodeSkip) {
      state_.unicodeSkip = std::clamp(hasParam ? param : 1, 0, kMaxUnicodeSkip);
      return;
    }
    if (info.word == Word::kUnicode) {
      if (ConsumeSkipped()) return;
      if (hasParam) Unicode(param);
      skipPending_ = state_.unicodeSkip;
      return;
    }
    if (ConsumeSkipped()) return;
    if (state_.dest == Dest::kSkip) return;
    // A word without a parameter, or with a non-zero one, turns its format on: \b on, \b0 off.
    const bool on = !hasParam || param != 0;
    switch (info.word) {
      case Word::kSkipDest:
        state_.dest = Dest::kSkip;
        break;
      case Word::kFontTable:
        // A font or colour table opens only from document text, never inside another table.
        if (state_.dest == Dest::kText) state_.dest = Dest::kFontTable;
        break;
      case Word::kColorTable:
        if (state_.dest == Dest::kText) {
          state_.dest = Dest::kColorTable;
          // A new colour table replaces the old one.
          colors_.clear();
          colorSet_ = false;
        }
        break;
      case Word::kFont:
        if (state_.dest == Dest::kFontTable) {
          FinishFontName();
          // \fN inside the font table starts entry N, after storing a previous name that had no
          // ';'.
          tableFont_ = param;
        } else if (state_.dest == Dest::kText) {
          // \f without a number returns to -1, the viewer's font.
          SetFormat(state_.font, hasParam ? param : -1);
        }
        break;
      case Word::kRed:
      case Word::kGreen:
      case Word::kBlue:
        // The text-only pass keeps no colours.
        if (!kPlain && state_.dest == Dest::kColorTable) {
          const auto level = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
          (info.word == Word::kRed     ? color_.red
           : info.word == Word::kGreen ? color_.green
                                       : color_.blue) = level;
          colorSet_ = true;
        }
        break;
      case Word::kCodePage:
        // Only 1252 maps bytes through a table; under any other page a byte becomes the code point
        // of the same number.
        codePage_ = param;
        break;
      default:
        if (state_.dest == Dest::kText) TextWord(info, on, hasParam, param);
        break;
    }
  }

  // Control words that act only in the document's text.
  void TextWord(const WordInfo& info, bool on, bool hasParam, int param) {
    switch (info.word) {
      case Word::kPar:
        EndParagraph();
        break;
      case Word::kLine:
        FlushSurrogate();
        Output('\n');
        break;
      case Word::kTab:
      case Word::kCell:
        EmitChar('\t');
        break;
      case Word::kRow:
        // A row's cells become one line, separated by tabs.
        if constexpr (kPlain) {
          // In the text-only pass the tab from the row's last \cell is removed, but only within
          // the current paragraph.
          if (plain_->size() > paragraphStart_ && plain_->back() == '\t') plain_->pop_back();
        } else if (!current_.runs.empty() && !current_.runs.back().text.empty() &&
            current_.runs.back().text.back() == '\t') {
          current_.runs.back().text.pop_back();
          if (current_.runs.back().text.empty()) {
            current_.runs.pop_back();
            // Once the emptied run is gone, the run before may have another format, so the next
            // character compares formats again.
            runHasFormat_ = false;  // the run before may have another format
          }
        }
        EndParagraph();
        break;
      case Word::kChar:
        EmitChar(info.ch);
        break;
      case Word::kBold:
        SetFormat(state_.bold, on);
        break;
      case Word::kItalic:
        SetFormat(state_.italic, on);
        break;
      case Word::kUnderline:
        SetFormat(state_.underline, on);
        break;
      case Word::kUnderlineNone:
        SetFormat(state_.underline, false);
        break;
      case Word::kStrike:
        SetFormat(state_.strike, on);
        break;
      case Word::kHidden:
        // Hidden text is not part of CharFormat; Output drops it, and no new run is needed.
        state_.hidden = on;
        break;
      case Word::kFontSize:
        SetFormat(state_.halfPoints, std::clamp(hasParam ? param : kDefaultHalfPoints,
                                                kMinHalfPoints, kMaxHalfPoints));
        break;
      case Word::kColor:
        // A negative colour index counts as 0.
        SetFormat(state_.colorIndex, std::max(param, 0));
        break;
      case Word::kPlain:
        state_.ResetCharacter();
        formatDirty_ = true;
        break;
      case Word::kPard:
        // Only alignment is modelled among paragraph properties, so \pard resets just that.
        state_.alignment = Alignment::kLeft;
        break;
      case Word::kAlignLeft:
        state_.alignment = Alignment::kLeft;
        break;
      case Word::kAlignCenter:
        state_.alignment = Alignment::kCenter;
        break;
      case Word::kAlignRight:
        state_.alignment = Alignment::kRight;
        break;
      case Word::kAlignJustify:
        state_.alignment = Alignment::kJustify;
        break;
      default:
        break;
    }
  }

  template <typename T>
  void SetFormat(T& field, T value) {
    field = value;
    formatDirty_ = true;
  }

  void Unicode(int param) {
    std::int64_t value = param;
    if (value < 0) value += 65536;  // RTF writes code units as signed 16-bit numbers
    if (value < 0 || value > 0x10FFFF) {
      EmitChar(kReplacementChar);
      return;
    }
    const auto unit = static_cast<char32_t>(value);
    // A high surrogate waits for its low half. A high one already waiting is emitted as the
    // replacement character first.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      FlushSurrogate();
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (highSurrogate_ != 0) {
        const char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
        highSurrogate_ = 0;
        EmitChar(cp);
      } else {
        EmitChar(kReplacementChar);
      }
    } else {
      EmitChar(unit);
    }
  }

  // A high surrogate not followed by its low half is emitted as the replacement character before
  // the next character.
  void FlushSurrogate() {
    if (highSurrogate_ == 0) return;
    highSurrogate_ = 0;
    EmitChar(kReplacementChar);
  }

  void EmitByte(std::uint8_t b) {
    EmitChar(codePage_ == 1252 ? Cp1252ToUnicode(b) : static_cast<char32_t>(b));
  }

  // A character of the text; control characters other than tab are dropped.
  void EmitChar(char32_t cp) {
    // Any character other than a low surrogate ends a waiting high surrogate first.
    FlushSurrogate();
    if (cp < 0x20 && cp != '\t') return;
    if (cp == 0x7F) return;
    Output(cp);
  }

  void Output(char32_t cp) {
    switch (state_.dest) {
      case Dest::kText:
        break;
      case Dest::kFontTable:
        // The text-only pass keeps no font names.
        if constexpr (kPlain) return;
        // A ';' closes the font entry.
        if (cp == ';') {
          FinishFontName();
        } else if (cp >= 0x20 && fontName_.size() < kMaxFontNameBytes) {
          AppendUtf8(fontName_, cp);
        }
        return;
      case Dest::kColorTable:
        if constexpr (kPlain) return;
        // Each ';' ends one entry, and an entry without \red, \green or \blue has no colour.
        // "\colortbl;\red255\green0\blue0;" gives [none, (255,0,0)], so \cf0 is the viewer's
        // colour and \cf1 red.
        if (cp == ';' && colors_.size() < kMaxTableEntries) {
          colors_.push_back(colorSet_ ? std::optional<Rgb>(color_) : std::nullopt);
          color_ = {};
          colorSet_ = false;
          // A new entry may give a colour to an index already in use.
          formatDirty_ = true;
        }
        return;
      case Dest::kSkip:
        return;
    }
    if (state_.hidden) return;
    // Reaching the text limit stops the whole reading, not just this character.
    if (textBytes_ >= textLimit_) {
      done_ = true;
      return;
    }
    if constexpr (kPlain) {
      const std::size_t before = plain_->size();
      AppendUtf8(*plain_, cp);
      textBytes_ += plain_->size() - before;
      return;
    }
    // The format is rebuilt only after something changed it, not for every character.
    if (formatDirty_) {
      format_ = CurrentFormat();
      formatDirty_ = false;
      runHasFormat_ = false;
    }
    // Comparing formats (font names included) for every character was most
    // of the reading time: the last run is known to have format_ until the
    // format changes.
    if (current_.runs.empty() || (!runHasFormat_ && !(current_.runs.back().format == format_))) {
      if (++pieces_ > kMaxRtfPieces) {
        done_ = true;
        return;
      }
      current_.runs.push_back(TextRun{{}, format_});
    }
    runHasFormat_ = true;
    std::string& text = current_.runs.back().text;
    const std::size_t before = text.size();
    AppendUtf8(text, cp);
    textBytes_ += text.size() - before;
    // A paragraph takes the alignment in force at its last character.
    current_.alignment = state_.alignment;
  }

  void EndParagraph() {
    // A paragraph end inside a table or skipped group is ignored.
    if (state_.dest != Dest::kText) return;
    FlushSurrogate();
    // Runs and paragraphs share one piece count.
    if (++pieces_ > kMaxRtfPieces) {
      done_ = true;
      return;
    }
    if constexpr (kPlain) {
      *plain_ += '\n';
      paragraphStart_ = plain_->size();
      ++paragraphs_;
      return;
    }
    // An empty paragraph has no character to set its alignment, so it takes the current one here.
    if (current_.runs.empty()) current_.alignment = state_.alignment;
    doc_.paragraphs.push_back(std::move(current_));
    current_ = Paragraph{};
  }

  void FinishFontName() {
    if constexpr (kPlain) return;
    // An entry needs a number of 0 or more and a name. New numbers stop at kMaxTableEntries, but
    // an existing number may still be redefined.
    if (tableFont_ >= 0 && !fontName_.empty() &&
        (fonts_.size() < kMaxTableEntries || fonts_.count(tableFont_) != 0)) {
      fonts_[tableFont_] = TrimBlanks(fontName_);
      formatDirty_ = true;
    }
    fontName_.clear();
  }

  CharFormat CurrentFormat() const {
    CharFormat f;
    f.bold = state_.bold;
    f.italic = state_.italic;
    f.underline = state_.underline;
    f.strike = state_.strike;
    // Half-points become points: \fs21 gives 10.5.
    f.pointSize = state_.halfPoints / 2.0;
    // An index beyond the colour table leaves the colour unset, which is the viewer's colour.
    if (state_.colorIndex >= 0 && static_cast<std::size_t>(state_.colorIndex) < colors_.size()) {
      f.color = colors_[static_cast<std::size_t>(state_.colorIndex)];
    }
    if (state_.font >= 0) {
      const auto it = fonts_.find(state_.font);
      if (it != fonts_.end()) f.fontFamily = it->second;
    }
    return f;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool done_ = false;
  const std::size_t textLimit_;

  std::vector<State> stack_;  // the states of the enclosing groups
  State state_;
  int overflowDepth_ = 0;     // groups opened past kMaxRtfGroupDepth
  int skipPending_ = 0;       // characters of a \u fallback still to skip
  char32_t highSurrogate_ = 0;
  int codePage_ = 1252;

  std::map<int, std::string> fonts_;
  int tableFont_ = -1;
  std::string fontName_;
  std::vector<std::optional<Rgb>> colors_;
  Rgb color_;
  bool colorSet_ = false;

  CharFormat format_;
  bool formatDirty_ = true;
  bool runHasFormat_ = false;  // whether current_.runs.back() has format_
  RichText doc_;
  Paragraph current_;
  std::size_t textBytes_ = 0;
  std::size_t pieces_ = 0;

  std::string* plain_;              // kPlain: where the text goes
  std::size_t paragraphStart_ = 0;  // kPlain: where the current paragraph's text starts
  std::size_t paragraphs_ = 0;      // kPlain: paragraphs ended so far
};

// `rtf` from its "{\rtf" on, or nothing when it is no RTF (after blanks and
// a UTF-8 byte-order mark).
std::optional<std::string_view> RtfBody(std::string_view rtf) {
  std::size_t start = 0;
  // A UTF-8 byte-order mark before the RTF is skipped.
  if (rtf.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  while (start < rtf.size() &&
         (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n')) {
    ++start;
  }
  if (rtf.substr(start, 5) != "{\\rtf") return std::nullopt;
  return rtf.substr(start);
}

}  // namespace

RichText ReadRtf(std::string_view rtf) {
  const std::optional<std::string_view> body = RtfBody(rtf);
  // Input that is not RTF is read as a text clip stores it.
  if (!body) {
    // Plain text, as a text clip stores it: up to its first NUL.
    const std::string_view text = rtf.substr(0, rtf.find('\0'));
    // The text goes through RepairUtf8 before it is split into paragraphs.
    return RichTextFromPlain(RepairUtf8(text));
  }
  return Reader<false>(*body).Read();
}

void ReadRtfPlainTextInto(std::string_view rtf, std::string& out) {
  out.clear();
  const std::optional<std::string_view> body = RtfBody(rtf);
  // Every piece (run or paragraph) takes at least one byte of input, so a
  // shorter input never reaches the piece limit, which the text-only pass
  // does not track. Longer input, and input that is no RTF, goes the full way.
  if (!body || body->size() >= kMaxRtfPieces) {
    out = ReadRtf(rtf).PlainText();
    return;
  }
  // ReadPlain appends to `out`, which was cleared above.
  Reader<true>(*body, &out).ReadPlain();
}

std::string ReadRtfPlainText(std::string_view rtf) {
  std::string out;
  ReadRtfPlainTextInto(rtf, out);
  return out;
}

}  // namespace sb::capture
