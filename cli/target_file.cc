#include "cli/target_file.h"

std::FILE* TargetFileOpener::open(const char* fileName) const { return std::fopen(fileName, "r"); }

TargetFileReader::TargetFileReader(std::FILE* file, bool textModeTranslates) {
  if (!platform::readBytesAsTheyStand(file)) return;
  // No further than a mark could go, so a writer that pauses after a mark is
  // not waited for.
  char prefix[kLongestByteOrderMark] = {};
  std::size_t length = 0;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    prefix[length++] = static_cast<char>(c);
    if (!longerMarkMayFollow(prefix, length)) break;
  }
  // The bytes read that were no mark are the first of the text.
  const ByteOrderMark* found = findByteOrderMark(prefix, length);
  const std::size_t markLength = found != nullptr ? found->length : 0;
  decoder_ =
      std::make_unique<TextDecoder>(file, found != nullptr ? found->encoding : TextEncoding::kBytes,
                                    textModeTranslates, prefix + markLength, length - markLength);
}

bool TargetFileReader::failed() const { return decoder_ == nullptr || decoder_->failed(); }
