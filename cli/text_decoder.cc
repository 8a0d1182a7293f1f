#include "cli/text_decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

bool isSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool isHighSurrogate(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

const ByteOrderMark* findByteOrderMark(const char* bytes, std::size_t length) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (mark.length <= length && std::memcmp(mark.bytes, bytes, mark.length) == 0) return &mark;
  }
  return nullptr;
}

bool longerMarkMayFollow(const char* bytes, std::size_t length) {
  return std::any_of(std::begin(kByteOrderMarks), std::end(kByteOrderMarks),
                     [&](const ByteOrderMark& mark) {
                       return mark.length > length && std::memcmp(mark.bytes, bytes, length) == 0;
                     });
}

TextDecoder::TextDecoder(std::FILE* file, TextEncoding encoding, bool textModeTranslates,
                         const char* taken, std::size_t takenLength)
    : file_(file),
      encoding_(encoding),
      textModeTranslates_(textModeTranslates),
      asItStands_(encoding == TextEncoding::kBytes && !textModeTranslates) {
  if (takenLength > kMaxTaken)
    throw std::length_error("more bytes past a mark than a look-ahead reads");
  std::memcpy(taken_, taken, takenLength);
  takenLength_ = takenLength;
}

bool TextDecoder::readAsItStands(char* line, std::size_t size) {
  if (std::fgets(line, static_cast<int>(size), file_) != nullptr) return true;
  state_ = std::ferror(file_) != 0 ? State::kFailed : State::kEnded;
  return false;
}

bool TextDecoder::readTranslated(char* line, std::size_t size) {
  if (state_ == State::kUndecodableHandedOut || state_ == State::kFailed) return false;
  std::size_t length = 0;
  bool textLeft = true;
  while (length + 1 < size) {
    if (next_ == textLength_ && !decodeBlock()) {
      textLeft = false;
      break;
    }
    // A block ends at its one line feed, if it holds one: as much of it as
    // the piece takes. A piece that takes less is full.
    const std::size_t count = std::min(textLength_ - next_, size - 1 - length);
    std::memcpy(line + length, text_ + next_, count);
    length += count;
    next_ += count;
    if (text_[textLength_ - 1] == '\n') break;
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
  if (!isHighSurrogate(high)) return stop(State::kUndecodable);
  // A high surrogate that the file ends after is undecodable too.
  const long low = nextUtf16Unit<kEncoding>([this] { return nextByte(); }, true);
  if (low == kStopped) return kStopped;
  if (!isLowSurrogate(low)) return stop(State::kUndecodable);
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

namespace {

// Gathers the printable ASCII that `bytes` begins with, whole units of the
// encoding, into out, no further than end; returns how many bytes it took.
// Such a unit is one byte in that range, the unit's other bytes zero.
template <TextEncoding kEncoding>
std::size_t printableRun(const unsigned char* bytes, std::size_t count, char*& out,
                         const char* end) {
  constexpr bool kUtf16 =
      kEncoding == TextEncoding::kUtf16Le || kEncoding == TextEncoding::kUtf16Be;
  constexpr bool kUtf32 =
      kEncoding == TextEncoding::kUtf32Le || kEncoding == TextEncoding::kUtf32Be;
  constexpr std::size_t kWidth = kUtf16 ? 2 : kUtf32 ? 4 : 1;
  constexpr std::size_t kLow = kEncoding == TextEncoding::kUtf16Be   ? 1
                               : kEncoding == TextEncoding::kUtf32Be ? 3
                                                                     : 0;
  std::size_t at = 0;
  for (; out < end && at + kWidth <= count; at += kWidth) {
    const unsigned char* unit = bytes + at;
    unsigned others = 0;
    for (std::size_t k = 0; k < kWidth; ++k) {
      if (k != kLow) others |= unit[k];
    }
    const unsigned low = unit[kLow];
    if (others != 0 || low < 0x20 || low >= 0x7F) break;
    *out++ = static_cast<char>(low);
  }
  return at;
}

}  // namespace

template <TextEncoding kEncoding, typename NextByte>
inline long TextDecoder::rawUnit(NextByte next) {
  if constexpr (kEncoding == TextEncoding::kUtf16Le || kEncoding == TextEncoding::kUtf16Be) {
    return nextUtf16Unit<kEncoding>(next, false);
  } else if constexpr (kEncoding == TextEncoding::kUtf32Le || kEncoding == TextEncoding::kUtf32Be) {
    return decodeUtf32(kEncoding == TextEncoding::kUtf32Le);
  } else {
    return next();
  }
}

template <TextEncoding kEncoding>
inline long TextDecoder::decodeFrom(long raw) {
  if constexpr (kEncoding == TextEncoding::kBytes) {
    return raw != EOF ? raw : endOfBytes(false);
  } else if constexpr (kEncoding == TextEncoding::kUtf8) {
    return raw >= 0 && raw < 0x80 ? raw : decodeUtf8(static_cast<int>(raw));
  } else if constexpr (kEncoding == TextEncoding::kUtf16Le || kEncoding == TextEncoding::kUtf16Be) {
    return isSurrogate(raw) ? decodeSurrogates<kEncoding>(raw) : raw;
  } else {
    return raw;
  }
}

template <TextEncoding kEncoding, typename NextByte>
inline long TextDecoder::decodeCharacter(NextByte next) {
  return decodeFrom<kEncoding>(rawUnit<kEncoding>(next));
}

bool TextDecoder::decodeBlock() {
  textLength_ = 0;
  next_ = 0;
  // Nothing is staged between blocks: a block that ends in text has made
  // its units narrow.
  units_ = 0;
  // One loop for each encoding: the test of the encoding stays out of it.
  switch (encoding_) {
    case TextEncoding::kBytes:
      return decodeBlockOf<TextEncoding::kBytes>();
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
  // One character at a time, and no further than a line feed: a byte more
  // could wait on a writer that has not written it yet.
  while (units_ < kBlockUnits && inText()) {
    long c = 0;
    if (state_ == State::kText && staged_ == 0 && takenNext_ == takenLength_) {
      // Most of most lines: printable ASCII, which nothing folds and which is
      // its own narrow text in every code page, straight from the stream:
      // from what it has buffered, where the platform shows it, then a unit
      // at a time through getByte, which fills the buffer again.
      std::FILE* const file = file_;
      char* const start = text_ + textLength_;
      char* const end = start + (kBlockUnits - units_);
      char* out = start;
      bool other = false;
      for (;;) {
        const platform::Buffered buffered = platform::buffered(file);
        platform::takeBuffered(file,
                               printableRun<kEncoding>(buffered.bytes, buffered.count, out, end));
        if (out == end) break;
        // A raw unit or byte in that range is the character itself: what it
        // may begin (a pair, a longer sequence) is decoded only for others.
        c = rawUnit<kEncoding>([file] { return platform::getByte(file); });
        if (c >= 0x20 && c < 0x7F) {
          *out++ = static_cast<char>(c);
          continue;
        }
        c = decodeFrom<kEncoding>(c);
        other = true;
        break;
      }
      const auto count = static_cast<std::size_t>(out - start);
      units_ += count;
      textLength_ += count;
      if (!other) break;
    } else {
      c = decodeCharacter<kEncoding>([this] { return nextByte(); });
    }
    if (c == kStopped) break;
    // ASCII goes straight into the text, after what waits to be made narrow,
    // so that a run of it can follow.
    if (c < 0x80 && staged_ > 0 && !narrowStaged()) return false;
    put(static_cast<char32_t>(c));
    if (c == '\n') break;
  }
  if (staged_ > 0 && !narrowStaged()) return false;
  return textLength_ > 0;
}

bool TextDecoder::narrowStaged() {
  const std::size_t length = platform::toNarrow(staging_, staged_, text_ + textLength_);
  staged_ = 0;
  // Text that the platform cannot convert fails its block, never goes missing.
  if (length == platform::kNarrowFailed) {
    textLength_ = 0;
    state_ = State::kUndecodable;
    return false;
  }
  textLength_ += length;
  return true;
}

long TextDecoder::endOfBytes(bool inside) {
  if (std::ferror(file_) != 0) return stop(State::kFailed);
  return stop(inside ? State::kUndecodable : State::kEnded);
}

long TextDecoder::stop(State state) {
  if (state_ == State::kCarriageReturn) add(U'\r');
  state_ = state;
  return kStopped;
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
    return stop(State::kUndecodable);
  }
  for (int k = 1; k < length; ++k) {
    const int continuation = nextByte();
    // Cut short by the end of the file, or not a continuation at all.
    if (continuation == EOF) return endOfBytes(true);
    if (continuation < low || continuation > high) return stop(State::kUndecodable);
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
  if (c > 0x10FFFF || isSurrogate(static_cast<long>(c))) return stop(State::kUndecodable);
  return static_cast<long>(c);
}

void TextDecoder::put(char32_t c) {
  if (textModeTranslates_) {
    // As the platform reads a plain file: CR LF becomes LF, and Ctrl-Z ends
    // the file.
    if (state_ == State::kCarriageReturn) {
      state_ = State::kText;
      if (c != U'\n') add(U'\r');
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
  add(c);
}

void TextDecoder::add(char32_t c) {
  if (encoding_ == TextEncoding::kBytes || (c < 0x80 && staged_ == 0)) {
    text_[textLength_++] = static_cast<char>(c);
    ++units_;
  } else if (c < 0x10000) {
    staging_[staged_++] = static_cast<char16_t>(c);
    ++units_;
  } else {
    staging_[staged_++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    staging_[staged_++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFu));
    units_ += 2;
  }
}
