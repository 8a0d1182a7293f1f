#include "cli/target_file.h"

#include <cstring>

std::FILE* TargetFileOpener::open(const char* fileName) const { return std::fopen(fileName, "r"); }

TargetFileReader::TargetFileReader(std::FILE* file, bool textModeTranslates)
    : file_(file), textModeTranslates_(textModeTranslates) {
  if (!platform::readBytesAsTheyStand(file)) {
    refused_ = true;
    return;
  }
  // No further than a mark could go, so a plain file keeps every byte, and
  // a writer that pauses after a mark is not waited for.
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    prefix_[prefixLength_++] = static_cast<char>(c);
    if (!longerMarkMayFollow(prefix_, prefixLength_)) break;
  }
  const ByteOrderMark* found = findByteOrderMark(prefix_, prefixLength_);
  if (found == nullptr) return;
  decoder_ = std::make_unique<TextDecoder>(file, found->encoding, textModeTranslates,
                                           prefix_ + found->length, prefixLength_ - found->length);
  prefixLength_ = 0;
}

bool TargetFileReader::read(char* line) {
  if (refused_) return false;
  if (decoder_ != nullptr) return decoder_->read(line, kLineBufferSize);
  if (textModeTranslates_) return readTranslated(line);
  if (prefixLength_ == 0) return std::fgets(line, kLineBufferSize, file_) != nullptr;
  // The first piece begins with the bytes that were no mark; of them, only
  // the last can be a line feed.
  const std::size_t length = prefixLength_;
  std::memcpy(line, prefix_, length);
  line[length] = '\0';
  prefixLength_ = 0;
  if (std::ferror(file_) != 0) return false;
  if (line[length - 1] == '\n') return true;
  // At the end of the file fgets leaves the piece as it is.
  return std::fgets(line + length, kLineBufferSize - static_cast<int>(length), file_) != nullptr ||
         std::ferror(file_) == 0;
}

bool TargetFileReader::failed() const {
  return refused_ || std::ferror(file_) != 0 || (decoder_ != nullptr && decoder_->failed());
}

int TargetFileReader::nextByte() {
  if (pushedBack_ != EOF) {
    const int c = pushedBack_;
    pushedBack_ = EOF;
    return c;
  }
  if (prefixNext_ < prefixLength_) return static_cast<unsigned char>(prefix_[prefixNext_++]);
  return platform::getByte(file_);
}

// As the C runtime's text mode reads a plain file, fgets's pieces included.
bool TargetFileReader::readTranslated(char* line) {
  int length = 0;
  while (!ended_ && length + 1 < kLineBufferSize) {
    int c = nextByte();
    if (c == EOF) break;
    if (c == '\x1A') {
      ended_ = true;
      break;
    }
    if (c == '\r') {
      const int after = nextByte();
      if (after == '\n') {
        c = '\n';
      } else {
        pushedBack_ = after;
      }
    }
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // A read error hands out nothing of the piece it broke, as fgets does.
  if (std::ferror(file_) != 0 || length == 0) return false;
  line[length] = '\0';
  return true;
}
