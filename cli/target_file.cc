#include "cli/target_file.h"

#include <cstring>

std::FILE* TargetFileOpener::open(const char* fileName, bool binary) const {
  return std::fopen(fileName, binary ? "rb" : "r");
}

TargetFileReader::TargetFileReader(std::FILE* file, const TargetFileOpener& opener,
                                   const char* fileName, bool textModeTranslates)
    : file_(file) {
  // No further than a mark could go, so a plain file keeps every byte.
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    prefix_[prefixLength_++] = static_cast<char>(c);
    if (!longerMarkMayFollow(prefix_, prefixLength_)) break;
  }
  const ByteOrderMark* found = findByteOrderMark(prefix_, prefixLength_);
  if (found == nullptr) return;
  const char* taken = prefix_ + found->length;
  std::size_t takenLength = prefixLength_ - found->length;
  prefixLength_ = 0;
  std::FILE* bytes = file;
  if (textModeTranslates) {
    // Text mode would fold and cut the encoded bytes: they are read from a
    // binary stream, and the decoder does that to the text instead. The
    // stream must begin with the mark that the first one did.
    bytes_ = opener.open(fileName, true);
    char mark[4];
    if (bytes_ == nullptr || std::fread(mark, 1, found->length, bytes_) != found->length ||
        std::memcmp(mark, found->bytes, found->length) != 0) {
      cannotReadPastMark_ = true;
      return;
    }
    bytes = bytes_;
    takenLength = 0;
  }
  decoder_ =
      std::make_unique<TextDecoder>(bytes, found->encoding, textModeTranslates, taken, takenLength);
}

TargetFileReader::~TargetFileReader() {
  if (bytes_ != nullptr) (void)std::fclose(bytes_);  // read only: nothing to lose
}

bool TargetFileReader::read(char* line) {
  if (cannotReadPastMark_) return false;
  if (decoder_ != nullptr) return decoder_->read(line, kLineBufferSize);
  return readPlain(line);
}

bool TargetFileReader::failed() const {
  return cannotReadPastMark_ || std::ferror(file_) != 0 ||
         (decoder_ != nullptr && decoder_->failed());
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
