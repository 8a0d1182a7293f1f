#include "cli/target_file.h"

#include <cstring>

namespace {

// How much of a decoded file one step reads.
constexpr std::size_t kBlockSize = 4096;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::FILE* TargetFileOpener::open(const char* fileName, bool binary) const {
  return std::fopen(fileName, binary ? "rb" : "r");
}

// Decodes a file with a mark a block at a time into narrow text, which it
// hands out in pieces.
struct TargetFileReader::Decoder {
  enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

  // `raw` begins with the `taken` bytes read past the mark while telling it.
  Decoder(std::FILE* file, Encoding encoding, bool textModeTranslates, const char* taken,
          std::size_t takenLength)
      : file(file), encoding(encoding), textModeTranslates(textModeTranslates) {
    std::memcpy(raw, taken, takenLength);
    rawLength = takenLength;
  }

  bool read(char* line, bool& undecodable);
  // Decodes the next block onto the text. False when nothing more can be
  // decoded: the end of the file, a read error or undecodable text.
  bool decodeMore();
  // Decode the raw bytes up to the last whole character and return how many
  // they are; set `bad` where the text is malformed.
  std::size_t decodeUtf8(bool atEnd);
  std::size_t decodeUtf16(bool atEnd);
  std::size_t decodeUtf32(bool atEnd);
  void appendCodePoint(char32_t c);
  void appendUnit(char16_t unit);

  std::FILE* file;
  Encoding encoding;
  bool textModeTranslates;
  // Bytes read and not yet decoded: a block, after what the last one cut.
  unsigned char raw[kBlockSize + 3] = {};
  std::size_t rawLength = 0;
  // The units of a block: one a byte at most, and a CR held from the last.
  char16_t units[kBlockSize + 4] = {};
  std::size_t unitCount = 0;
  // The narrow text of a block, and where the next piece begins.
  char text[platform::kNarrowBytesPerUnit * (kBlockSize + 4)] = {};
  std::size_t textLength = 0;
  std::size_t next = 0;
  bool heldCarriageReturn = false;
  bool ended = false;
  bool bad = false;
};

TargetFileReader::TargetFileReader(std::FILE* file, const TargetFileOpener& opener,
                                   const char* fileName, bool textModeTranslates)
    : file_(file) {
  struct Mark {
    const char* bytes;
    std::size_t length;
    Decoder::Encoding encoding;
  };
  // UTF-32LE's mark begins with UTF-16LE's: the longer one that matches wins.
  const Mark marks[] = {{"\xEF\xBB\xBF", 3, Decoder::Encoding::kUtf8},
                        {"\xFF\xFE\x00\x00", 4, Decoder::Encoding::kUtf32Le},
                        {"\xFF\xFE", 2, Decoder::Encoding::kUtf16Le},
                        {"\x00\x00\xFE\xFF", 4, Decoder::Encoding::kUtf32Be},
                        {"\xFE\xFF", 2, Decoder::Encoding::kUtf16Be}};
  const auto begins = [this](const Mark& mark, std::size_t length) {
    return std::memcmp(mark.bytes, prefix_, length) == 0;
  };
  // No further than a mark could go, so a plain file keeps every byte.
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    prefix_[prefixLength_++] = static_cast<char>(c);
    bool longerMayFollow = false;
    for (const Mark& mark : marks) {
      if (mark.length > prefixLength_ && begins(mark, prefixLength_)) longerMayFollow = true;
    }
    if (!longerMayFollow) break;
  }
  const Mark* found = nullptr;
  for (const Mark& mark : marks) {
    if (mark.length <= prefixLength_ && begins(mark, mark.length)) {
      found = &mark;
      break;
    }
  }
  if (found == nullptr) return;
  const char* taken = prefix_ + found->length;
  std::size_t takenLength = prefixLength_ - found->length;
  prefixLength_ = 0;
  std::FILE* bytes = file;
  if (textModeTranslates) {
    // Text mode would fold and cut the encoded bytes: they are read from a
    // binary stream, and the decoder does that to the text instead.
    bytes_ = opener.open(fileName, true);
    char mark[4];
    if (bytes_ == nullptr || std::fread(mark, 1, found->length, bytes_) != found->length) {
      cannotReadPastMark_ = true;
      return;
    }
    bytes = bytes_;
    takenLength = 0;
  }
  decoder_ =
      std::make_unique<Decoder>(bytes, found->encoding, textModeTranslates, taken, takenLength);
}

TargetFileReader::~TargetFileReader() {
  if (bytes_ != nullptr) (void)std::fclose(bytes_);  // read only: nothing to lose
}

bool TargetFileReader::read(char* line) {
  if (cannotReadPastMark_) return false;
  if (decoder_ != nullptr) return decoder_->read(line, undecodable_);
  return readPlain(line);
}

bool TargetFileReader::failed() const {
  return cannotReadPastMark_ || std::ferror(file_) != 0 ||
         (bytes_ != nullptr && std::ferror(bytes_) != 0);
}

bool TargetFileReader::readPlain(char* line) {
  if (prefixLength_ == 0) return std::fgets(line, kLineBufferSize, file_) != nullptr;
  // The first piece begins with the bytes that were no mark; of them, only
  // the last can be a line feed.
  const std::size_t length = prefixLength_;
  std::memcpy(line, prefix_, length);
  line[length] = '\0';
  prefixLength_ = 0;
  if (line[length - 1] == '\n') return true;
  // At the end of the file fgets leaves the piece as it is.
  return std::fgets(line + length, kLineBufferSize - static_cast<int>(length), file_) != nullptr ||
         std::ferror(file_) == 0;
}

bool TargetFileReader::Decoder::read(char* line, bool& undecodable) {
  undecodable = false;
  std::size_t length = 0;
  while (length < kLineBufferSize - 1) {
    if (next == textLength) {
      if (decodeMore()) continue;
      undecodable = bad;
      break;
    }
    const char c = text[next++];
    line[length++] = c;
    if (c == '\n') break;
  }
  if (length == 0 && !undecodable) return false;
  line[length] = '\0';
  return true;
}

bool TargetFileReader::Decoder::decodeMore() {
  textLength = 0;
  next = 0;
  while (!ended && !bad) {
    const std::size_t got = std::fread(raw + rawLength, 1, kBlockSize, file);
    // A short read is the end of the file, or a read error for the caller.
    const bool atEnd = got < kBlockSize;
    if (atEnd && std::ferror(file) != 0) return false;
    rawLength += got;
    std::size_t used = 0;
    switch (encoding) {
      case Encoding::kUtf8:
        used = decodeUtf8(atEnd);
        break;
      case Encoding::kUtf16Le:
      case Encoding::kUtf16Be:
        used = decodeUtf16(atEnd);
        break;
      case Encoding::kUtf32Le:
      case Encoding::kUtf32Be:
        used = decodeUtf32(atEnd);
        break;
    }
    rawLength -= used;
    std::memmove(raw, raw + used, rawLength);
    if (atEnd) ended = true;
    if ((ended || bad) && heldCarriageReturn) {
      heldCarriageReturn = false;
      units[unitCount++] = u'\r';
    }
    textLength = platform::toNarrow(units, unitCount, text);
    unitCount = 0;
    // A block that the platform cannot convert fails, never goes missing.
    if (textLength == platform::kNarrowFailed) {
      textLength = 0;
      bad = true;
      return false;
    }
    if (textLength > 0) return true;
  }
  return false;
}

std::size_t TargetFileReader::Decoder::decodeUtf16(bool atEnd) {
  const bool littleEndian = encoding == Encoding::kUtf16Le;
  const auto unitAt = [&](std::size_t i) {
    return static_cast<char16_t>(littleEndian ? raw[i] | raw[i + 1] << 8
                                              : raw[i] << 8 | raw[i + 1]);
  };
  std::size_t i = 0;
  while (!ended && i + 2 <= rawLength) {
    const char16_t unit = unitAt(i);
    if (isLowSurrogate(unit)) {
      bad = true;
      return i;
    }
    if (!isHighSurrogate(unit)) {
      appendUnit(unit);
      i += 2;
      continue;
    }
    if (i + 4 > rawLength) break;  // its pair is in the next block, if anywhere
    const char16_t low = unitAt(i + 2);
    if (!isLowSurrogate(low)) {
      bad = true;
      return i;
    }
    appendUnit(unit);
    appendUnit(low);
    i += 4;
  }
  // An odd last byte, or a high surrogate that the file ends after.
  if (atEnd && !ended && i < rawLength) bad = true;
  return i;
}

std::size_t TargetFileReader::Decoder::decodeUtf8(bool atEnd) {
  std::size_t i = 0;
  while (!ended && i < rawLength) {
    const unsigned char lead = raw[i];
    if (lead < 0x80) {
      appendUnit(lead);
      ++i;
      continue;
    }
    // The shortest form only, and no surrogate or value past U+10FFFF: the
    // bounds of the first continuation byte say so.
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      bad = true;
      return i;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == rawLength) {
        bad = atEnd;  // cut short by the end of the file, or of the block
        return i;
      }
      const unsigned char continuation = raw[i + k];
      if (continuation < low || continuation > high) {
        bad = true;
        return i;
      }
      low = 0x80;
      high = 0xBF;
      c = c << 6 | (continuation & 0x3Fu);
    }
    appendCodePoint(c);
    i += length;
  }
  return i;
}

std::size_t TargetFileReader::Decoder::decodeUtf32(bool atEnd) {
  const bool littleEndian = encoding == Encoding::kUtf32Le;
  std::size_t i = 0;
  while (!ended && i + 4 <= rawLength) {
    const unsigned char* b = raw + i;
    const char32_t c = littleEndian ? b[0] | b[1] << 8 | b[2] << 16 | char32_t{b[3]} << 24
                                    : char32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3];
    if (c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
      bad = true;
      return i;
    }
    appendCodePoint(c);
    i += 4;
  }
  // One to three bytes that the file ends after.
  if (atEnd && !ended && i < rawLength) bad = true;
  return i;
}

void TargetFileReader::Decoder::appendCodePoint(char32_t c) {
  if (c < 0x10000) {
    appendUnit(static_cast<char16_t>(c));
  } else {
    appendUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    appendUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFu)));
  }
}

void TargetFileReader::Decoder::appendUnit(char16_t unit) {
  if (textModeTranslates) {
    // As the platform reads a plain file: CR LF becomes LF, and Ctrl-Z ends
    // the file.
    if (heldCarriageReturn) {
      heldCarriageReturn = false;
      if (unit != u'\n') units[unitCount++] = u'\r';
    }
    if (unit == u'\r') {
      heldCarriageReturn = true;
      return;
    }
    if (unit == u'\x1A') {
      ended = true;
      return;
    }
  }
  units[unitCount++] = unit;
}
