#include "cli/text_decoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// UTF-32LE's mark begins with UTF-16LE's: the longer one comes first, so
// that it wins.
const ByteOrderMark kMarks[] = {{"\xEF\xBB\xBF", 3, TextEncoding::kUtf8},
                                {"\xFF\xFE\x00\x00", 4, TextEncoding::kUtf32Le},
                                {"\xFF\xFE", 2, TextEncoding::kUtf16Le},
                                {"\x00\x00\xFE\xFF", 4, TextEncoding::kUtf32Be},
                                {"\xFE\xFF", 2, TextEncoding::kUtf16Be}};

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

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
  std::memcpy(taken_, taken, takenLength);
  takenLength_ = takenLength;
}

bool TextDecoder::read(char* line, std::size_t size) {
  undecodable_ = false;
  std::size_t length = 0;
  while (length + 1 < size) {
    if (next_ == textLength_) {
      if (decodeMore()) continue;
      if (failed_) return false;
      undecodable_ = bad_;
      break;
    }
    const char c = text_[next_++];
    line[length++] = c;
    if (c == '\n') break;
  }
  if (length == 0 && !undecodable_) return false;
  line[length] = '\0';
  return true;
}

int TextDecoder::nextByte() {
  if (takenNext_ < takenLength_) return taken_[takenNext_++];
  const int c = std::getc(file_);
  if (c == EOF && std::ferror(file_) != 0) failed_ = true;
  return c;
}

bool TextDecoder::decodeMore() {
  textLength_ = 0;
  next_ = 0;
  // One character at a time, and no further than a line feed: a byte more
  // could wait on a writer that has not written it yet.
  bool lineFed = false;
  while (!lineFed && unitCount_ < kBlockUnits && !ended_) {
    const std::size_t before = unitCount_;
    if (!decodeCharacter()) break;
    lineFed = unitCount_ > before && units_[unitCount_ - 1] == u'\n';
  }
  if (failed_) {
    unitCount_ = 0;
    return false;
  }
  if ((ended_ || bad_) && heldCarriageReturn_) {
    heldCarriageReturn_ = false;
    units_[unitCount_++] = u'\r';
  }
  if (unitCount_ == 0) return false;
  textLength_ = platform::toNarrow(units_, unitCount_, text_);
  unitCount_ = 0;
  // A block that the platform cannot convert fails, never goes missing.
  if (textLength_ == platform::kNarrowFailed) {
    textLength_ = 0;
    bad_ = true;
    return false;
  }
  return textLength_ > 0;
}

bool TextDecoder::decodeCharacter() {
  if (bad_ || failed_) return false;
  switch (encoding_) {
    case TextEncoding::kUtf8:
      return decodeUtf8();
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
      return decodeUtf16();
    case TextEncoding::kUtf32Le:
    case TextEncoding::kUtf32Be:
      return decodeUtf32();
  }
  return false;
}

bool TextDecoder::decodeUtf8() {
  const int lead = nextByte();
  if (lead == EOF) {
    ended_ = !failed_;
    return false;
  }
  if (lead < 0x80) {
    appendUnit(static_cast<char16_t>(lead));
    return true;
  }
  // The shortest form only, and no surrogate or value past U+10FFFF: the
  // bounds of the first continuation byte say so.
  int length = 0;
  char32_t c = 0;
  int low = 0x80;
  int high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = static_cast<char32_t>(lead) & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = static_cast<char32_t>(lead) & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = static_cast<char32_t>(lead) & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    bad_ = true;
    return false;
  }
  for (int k = 1; k < length; ++k) {
    const int continuation = nextByte();
    // Cut short by the end of the file, or not a continuation at all.
    if (continuation == EOF || continuation < low || continuation > high) {
      bad_ = !failed_;
      return false;
    }
    low = 0x80;
    high = 0xBF;
    c = c << 6 | (static_cast<char32_t>(continuation) & 0x3Fu);
  }
  appendCodePoint(c);
  return true;
}

bool TextDecoder::decodeUtf16() {
  const bool littleEndian = encoding_ == TextEncoding::kUtf16Le;
  // The next unit; false at the end of the file or a read error.
  const auto nextUnit = [&](char16_t& unit, bool first) {
    const int a = nextByte();
    if (a == EOF) {
      ended_ = first && !failed_;
      bad_ = !first && !failed_;  // a high surrogate that the file ends after
      return false;
    }
    const int b = nextByte();
    if (b == EOF) {
      bad_ = !failed_;  // an odd last byte
      return false;
    }
    unit = static_cast<char16_t>(littleEndian ? a | b << 8 : a << 8 | b);
    return true;
  };
  char16_t unit = 0;
  if (!nextUnit(unit, true)) return false;
  if (!isHighSurrogate(unit)) {
    bad_ = isLowSurrogate(unit);
    if (!bad_) appendUnit(unit);
    return !bad_;
  }
  char16_t low = 0;
  if (!nextUnit(low, false)) return false;
  if (!isLowSurrogate(low)) {
    bad_ = true;
    return false;
  }
  appendUnit(unit);
  appendUnit(low);
  return true;
}

bool TextDecoder::decodeUtf32() {
  const bool littleEndian = encoding_ == TextEncoding::kUtf32Le;
  unsigned char b[4];
  for (int k = 0; k < 4; ++k) {
    const int byte = nextByte();
    if (byte == EOF) {
      // The end of the file, or one to three bytes that it ends after.
      ended_ = k == 0 && !failed_;
      bad_ = k > 0 && !failed_;
      return false;
    }
    b[k] = static_cast<unsigned char>(byte);
  }
  const char32_t c = littleEndian ? b[0] | b[1] << 8 | b[2] << 16 | char32_t{b[3]} << 24
                                  : char32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3];
  if (c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
    bad_ = true;
    return false;
  }
  appendCodePoint(c);
  return true;
}

void TextDecoder::appendCodePoint(char32_t c) {
  if (c < 0x10000) {
    appendUnit(static_cast<char16_t>(c));
  } else {
    appendUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    appendUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFu)));
  }
}

void TextDecoder::appendUnit(char16_t unit) {
  if (textModeTranslates_) {
    // As the platform reads a plain file: CR LF becomes LF, and Ctrl-Z ends
    // the file.
    if (heldCarriageReturn_) {
      heldCarriageReturn_ = false;
      if (unit != u'\n') units_[unitCount_++] = u'\r';
    }
    if (unit == u'\r') {
      heldCarriageReturn_ = true;
      return;
    }
    if (unit == u'\x1A') {
      ended_ = true;
      return;
    }
  }
  units_[unitCount_++] = unit;
}
