#include "cli/target_file.h"

#include <cstring>
#include <string_view>

namespace {

// How much of a decoded file one step reads.
constexpr std::size_t kBlockSize = 4096;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

TargetFileReader::TargetFileReader(std::FILE* file, bool textModeTranslates)
    : file_(file), textModeTranslates_(textModeTranslates) {
  struct Mark {
    std::string_view bytes;
    Encoding encoding;
  };
  const Mark marks[] = {{"\xEF\xBB\xBF", Encoding::kUtf8},
                        {"\xFF\xFE", Encoding::kUtf16Le},
                        {"\xFE\xFF", Encoding::kUtf16Be}};
  // No further than a mark could go, so a plain file keeps every byte.
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    prefix_ += static_cast<char>(c);
    bool mayBeMark = false;
    for (const Mark& mark : marks) {
      if (mark.bytes.substr(0, prefix_.size()) != prefix_) continue;
      if (mark.bytes.size() == prefix_.size()) {
        encoding_ = mark.encoding;
        prefix_.clear();
        // Text mode would fold and cut the encoded bytes; the decoder does
        // that to the text instead.
        cannotSwitch_ = !platform::readBytesFrom(file, static_cast<long>(mark.bytes.size()));
        return;
      }
      mayBeMark = true;
    }
    if (!mayBeMark) break;
  }
}

bool TargetFileReader::read(char* line) {
  undecodable_ = false;
  return encoding_ == Encoding::kPlain ? readPlain(line) : readDecoded(line);
}

bool TargetFileReader::failed() const { return cannotSwitch_ || std::ferror(file_) != 0; }

bool TargetFileReader::readPlain(char* line) {
  if (prefix_.empty()) return std::fgets(line, kLineBufferSize, file_) != nullptr;
  // The first piece begins with the bytes that were no mark; of them, only
  // the last can be a line feed.
  const std::size_t length = prefix_.size();
  std::memcpy(line, prefix_.data(), length);
  line[length] = '\0';
  prefix_.clear();
  if (line[length - 1] == '\n') return true;
  // At the end of the file fgets leaves the piece as it is.
  return std::fgets(line + length, kLineBufferSize - static_cast<int>(length), file_) != nullptr ||
         std::ferror(file_) == 0;
}

bool TargetFileReader::readDecoded(char* line) {
  if (cannotSwitch_) return false;
  std::size_t length = 0;
  while (length < kLineBufferSize - 1) {
    if (next_ == text_.size()) {
      text_.clear();
      next_ = 0;
      if (decodeMore()) continue;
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

bool TargetFileReader::decodeMore() {
  while (!ended_ && !bad_) {
    char block[kBlockSize];
    const std::size_t got = std::fread(block, 1, sizeof block, file_);
    // A short read is the end of the file, or a read error for the caller.
    const bool atEnd = got < sizeof block;
    if (atEnd && std::ferror(file_) != 0) return false;
    raw_.append(block, got);
    raw_.erase(0, encoding_ == Encoding::kUtf8 ? decodeUtf8(atEnd) : decodeUtf16(atEnd));
    if (atEnd) ended_ = true;
    if ((ended_ || bad_) && heldCarriageReturn_) {
      heldCarriageReturn_ = false;
      units_ += u'\r';
    }
    platform::appendNarrow(units_, text_);
    units_.clear();
    if (!text_.empty()) return true;
  }
  return false;
}

std::size_t TargetFileReader::decodeUtf16(bool atEnd) {
  const bool littleEndian = encoding_ == Encoding::kUtf16Le;
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(raw_[i]);
    const auto second = static_cast<unsigned char>(raw_[i + 1]);
    return static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second);
  };
  std::size_t i = 0;
  while (!ended_ && i + 2 <= raw_.size()) {
    const char16_t unit = unitAt(i);
    if (isLowSurrogate(unit)) {
      bad_ = true;
      return i;
    }
    if (!isHighSurrogate(unit)) {
      appendUnit(unit);
      i += 2;
      continue;
    }
    if (i + 4 > raw_.size()) break;  // its pair is in the next block, if anywhere
    const char16_t low = unitAt(i + 2);
    if (!isLowSurrogate(low)) {
      bad_ = true;
      return i;
    }
    appendUnit(unit);
    appendUnit(low);
    i += 4;
  }
  // An odd last byte, or a high surrogate that the file ends after.
  if (atEnd && !ended_ && i < raw_.size()) bad_ = true;
  return i;
}

std::size_t TargetFileReader::decodeUtf8(bool atEnd) {
  std::size_t i = 0;
  while (!ended_ && i < raw_.size()) {
    const auto lead = static_cast<unsigned char>(raw_[i]);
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
      bad_ = true;
      return i;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == raw_.size()) {
        bad_ = atEnd;  // cut short by the end of the file, or of the block
        return i;
      }
      const auto next = static_cast<unsigned char>(raw_[i + k]);
      if (next < low || next > high) {
        bad_ = true;
        return i;
      }
      low = 0x80;
      high = 0xBF;
      c = c << 6 | (next & 0x3Fu);
    }
    if (c < 0x10000) {
      appendUnit(static_cast<char16_t>(c));
    } else {
      appendUnit(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      appendUnit(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FFu)));
    }
    i += length;
  }
  return i;
}

void TargetFileReader::appendUnit(char16_t unit) {
  if (textModeTranslates_) {
    // As the platform reads a plain file: CR LF becomes LF, and Ctrl-Z ends
    // the file.
    if (heldCarriageReturn_) {
      heldCarriageReturn_ = false;
      if (unit != u'\n') units_ += u'\r';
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
  units_ += unit;
}
