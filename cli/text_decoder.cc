#include "cli/text_decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

// UTF-32LE's mark begins with UTF-16LE's: the longer one comes first, so
// that it wins.
const ByteOrderMark kMarks[] = {{"\xEF\xBB\xBF", 3, TextEncoding::kUtf8},
                                {"\xFF\xFE\x00\x00", 4, TextEncoding::kUtf32Le},
                                {"\xFF\xFE", 2, TextEncoding::kUtf16Le},
                                {"\x00\x00\xFE\xFF", 4, TextEncoding::kUtf32Be},
                                {"\xFE\xFF", 2, TextEncoding::kUtf16Be}};

// What decoding met instead of a character.
constexpr long kEndOfText = -1;
constexpr long kUndecodableText = -2;
constexpr long kReadFailed = -3;

bool isSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool isHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

const ByteOrderMark* findByteOrderMark(const char* bytes, std::size_t length) {
  for (const ByteOrderMark& mark : kMarks) {
    if (mark.length <= length && std::memcmp(mark.bytes, bytes, mark.length) == 0) return &mark;
  }
  return nullptr;
}

bool longerMarkMayFollow(const char* bytes, std::size_t length) {
  return std::any_of(std::begin(kMarks), std::end(kMarks), [&](const ByteOrderMark& mark) {
    return mark.length > length && std::memcmp(mark.bytes, bytes, length) == 0;
  });
}

TextDecoder::TextDecoder(std::FILE* file, TextEncoding encoding, bool textModeTranslates,
                         const char* taken, std::size_t takenLength)
    : file_(file), encoding_(encoding), textModeTranslates_(textModeTranslates) {
  if (takenLength > kMaxTaken)
    throw std::length_error("more bytes past a mark than a look-ahead reads");
  std::memcpy(taken_, taken, takenLength);
  takenLength_ = takenLength;
}

bool TextDecoder::read(char* line, std::size_t size) {
  if (state_ == State::kUndecodableHandedOut || state_ == State::kFailed) return false;
  std::size_t length = 0;
  bool textLeft = true;
  while (length + 1 < size) {
    if (next_ == textLength_ && !decodeBlock()) {
      textLeft = false;
      break;
    }
    // A block ends at its one line feed, if it holds one: as much of it as
    // the piece takes.
    const std::size_t count = std::min(textLength_ - next_, size - 1 - length);
    std::memcpy(line + length, text_ + next_, count);
    length += count;
    next_ += count;
    if (next_ == textLength_ && text_[textLength_ - 1] == '\n') break;
  }
  if (state_ == State::kFailed) return false;
  if (!textLeft && state_ == State::kUndecodable) {
    state_ = State::kUndecodableHandedOut;
  } else if (length == 0) {
    return false;
  }
  line[length] = '\0';
  return true;
}

inline int TextDecoder::nextByte() {
  if (takenNext_ < takenLength_) return taken_[takenNext_++];
  return platform::getByte(file_);
}

template <TextEncoding kEncoding, typename NextByte>
inline long TextDecoder::nextUtf16Unit(NextByte next, bool inside) {
  const int a = next();
  if (a == EOF) return endOfBytes(inside);
  const int b = next();
  if (b == EOF) return endOfBytes(true);
  return kEncoding == TextEncoding::kUtf16Le ? a | b << 8 : a << 8 | b;
}

template <TextEncoding kEncoding>
long TextDecoder::decodeSurrogates(long high) {
  if (!isHighSurrogate(high)) return kUndecodableText;
  // A high surrogate that the file ends after is undecodable too.
  const long low = nextUtf16Unit<kEncoding>([this] { return nextByte(); }, true);
  if (low < 0) return low;
  if (!isLowSurrogate(low)) return kUndecodableText;
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

template <TextEncoding kEncoding, typename NextByte>
inline long TextDecoder::decodeCharacter(NextByte next) {
  if constexpr (kEncoding == TextEncoding::kUtf8) {
    const int lead = next();
    return lead >= 0 && lead < 0x80 ? lead : decodeUtf8(lead);
  } else if constexpr (kEncoding == TextEncoding::kUtf16Le || kEncoding == TextEncoding::kUtf16Be) {
    const long unit = nextUtf16Unit<kEncoding>(next, false);
    return isSurrogate(unit) ? decodeSurrogates<kEncoding>(unit) : unit;
  } else {
    return decodeUtf32(kEncoding == TextEncoding::kUtf32Le);
  }
}

bool TextDecoder::decodeBlock() {
  textLength_ = 0;
  next_ = 0;
  if (state_ != State::kText && state_ != State::kCarriageReturn) return false;
  // One loop for each encoding: the test of the encoding stays out of it.
  switch (encoding_) {
    case TextEncoding::kUtf8:
      return decodeBlockOf<TextEncoding::kUtf8>();
    case TextEncoding::kUtf16Le:
      return decodeBlockOf<TextEncoding::kUtf16Le>();
    case TextEncoding::kUtf16Be:
      return decodeBlockOf<TextEncoding::kUtf16Be>();
    case TextEncoding::kUtf32Le:
      return decodeBlockOf<TextEncoding::kUtf32Le>();
    case TextEncoding::kUtf32Be:
      return decodeBlockOf<TextEncoding::kUtf32Be>();
  }
  return false;
}

template <TextEncoding kEncoding>
bool TextDecoder::decodeBlockOf() {
  // The units of the block so far, and of them those that wait in units_ to
  // be made narrow text.
  std::size_t units = 0;
  std::size_t staged = 0;
  // One character at a time, and no further than a line feed: a byte more
  // could wait on a writer that has not written it yet.
  while (units < kBlockUnits && (state_ == State::kText || state_ == State::kCarriageReturn)) {
    long c = 0;
    if (state_ == State::kText && staged == 0 && takenNext_ == takenLength_) {
      // Most of most lines: printable ASCII, which nothing folds and which is
      // its own narrow text in every code page, straight from the stream.
      // Gathered as units, which the stream's own pointers cannot alias.
      std::FILE* const file = file_;
      char16_t* const start = units_;
      char16_t* const end = start + (kBlockUnits - units);
      char16_t* out = start;
      bool other = false;
      while (out < end) {
        c = decodeCharacter<kEncoding>([file] { return platform::getByte(file); });
        if (c < 0x20 || c >= 0x7F) {
          other = true;
          break;
        }
        *out++ = static_cast<char16_t>(c);
      }
      const auto count = static_cast<std::size_t>(out - start);
      for (std::size_t i = 0; i < count; ++i) text_[textLength_ + i] = static_cast<char>(start[i]);
      units += count;
      textLength_ += count;
      if (!other) break;
    } else {
      c = decodeCharacter<kEncoding>([this] { return nextByte(); });
    }
    // Any other ASCII that nothing folds.
    if (c >= 0 && c < 0x80 && c != '\r' && c != 0x1A && state_ == State::kText) {
      if (staged > 0 && !narrowStaged(staged)) return false;
      text_[textLength_++] = static_cast<char>(c);
      ++units;
      if (c == '\n') break;
      continue;
    }
    if (c < 0) {
      finish(c == kEndOfText         ? State::kEnded
             : c == kUndecodableText ? State::kUndecodable
                                     : State::kFailed,
             staged);
      break;
    }
    const std::size_t before = staged;
    put(static_cast<char32_t>(c), staged);
    units += staged - before;
    if (c == '\n') break;
  }
  if (state_ == State::kFailed) {
    textLength_ = 0;
    return false;
  }
  if (staged > 0 && !narrowStaged(staged)) return false;
  return textLength_ > 0;
}

bool TextDecoder::narrowStaged(std::size_t& staged) {
  const std::size_t length = platform::toNarrow(units_, staged, text_ + textLength_);
  staged = 0;
  // Text that the platform cannot convert fails its block, never goes missing.
  if (length == platform::kNarrowFailed) {
    textLength_ = 0;
    state_ = State::kUndecodable;
    return false;
  }
  textLength_ += length;
  return true;
}

long TextDecoder::endOfBytes(bool inside) const {
  if (std::ferror(file_) != 0) return kReadFailed;
  return inside ? kUndecodableText : kEndOfText;
}

long TextDecoder::decodeUtf8(int lead) {
  if (lead == EOF) return endOfBytes(false);
  // The shortest form only, and no surrogate or value past U+10FFFF: the
  // bounds of the first continuation byte say so.
  int length = 0;
  long c = 0;
  int low = 0x80;
  int high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kUndecodableText;
  }
  for (int k = 1; k < length; ++k) {
    const int continuation = nextByte();
    // Cut short by the end of the file, or not a continuation at all.
    if (continuation == EOF) return endOfBytes(true);
    if (continuation < low || continuation > high) return kUndecodableText;
    low = 0x80;
    high = 0xBF;
    c = c << 6 | (continuation & 0x3F);
  }
  return c;
}

long TextDecoder::decodeUtf32(bool littleEndian) {
  // Unsigned: a long may be 32 bits, and the highest values must not turn
  // negative.
  char32_t c = 0;
  for (int k = 0; k < 4; ++k) {
    const int byte = nextByte();
    // The end of the file, or one to three bytes that it ends after.
    if (byte == EOF) return endOfBytes(k > 0);
    const auto b = static_cast<char32_t>(byte);
    c = littleEndian ? c | b << (8 * k) : c << 8 | b;
  }
  if (c > 0x10FFFF || isSurrogate(static_cast<long>(c))) return kUndecodableText;
  return static_cast<long>(c);
}

void TextDecoder::put(char32_t c, std::size_t& staged) {
  if (textModeTranslates_) {
    // As the platform reads a plain file: CR LF becomes LF, and Ctrl-Z ends
    // the file.
    if (state_ == State::kCarriageReturn) {
      state_ = State::kText;
      if (c != U'\n') units_[staged++] = u'\r';
    }
    if (c == U'\r') {
      state_ = State::kCarriageReturn;
      return;
    }
    if (c == U'\x1A') {
      state_ = State::kEnded;
      return;
    }
  }
  if (c < 0x10000) {
    units_[staged++] = static_cast<char16_t>(c);
  } else {
    units_[staged++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units_[staged++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFu));
  }
}

void TextDecoder::finish(State state, std::size_t& staged) {
  if (state_ == State::kCarriageReturn && state != State::kFailed) units_[staged++] = u'\r';
  state_ = state;
}
