// Decoding a target file that begins with a byte-order mark, as PowerShell
// and Notepad write them (UTF-8, UTF-16LE, UTF-16BE, UTF-32LE, UTF-32BE),
// into the narrow text that the same lines saved as a plain file hold, handed
// out in fgets's pieces. A piece goes out as soon as its line feed has been
// read, so a file that arrives slowly, through a pipe, is served as it comes.

#ifndef ZORWOL_CLI_TEXT_DECODER_H_
#define ZORWOL_CLI_TEXT_DECODER_H_

#include <cstddef>
#include <cstdio>

#include "platform/text.h"

enum class TextEncoding { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

struct ByteOrderMark {
  const char* bytes;
  std::size_t length;
  TextEncoding encoding;
};

// The longest mark that the `length` bytes at `bytes` begin with, or null.
const ByteOrderMark* findByteOrderMark(const char* bytes, std::size_t length);
// Whether more bytes after these could still make a mark longer than them.
bool longerMarkMayFollow(const char* bytes, std::size_t length);

class TextDecoder {
 public:
  // Decodes `file`, which stays the caller's, from just past the mark of
  // `encoding`; `taken` holds the bytes already read past the mark. Where
  // `textModeTranslates`, the text is changed as the platform's text mode
  // changes a plain file: CR LF becomes LF, and Ctrl-Z ends the file.
  TextDecoder(std::FILE* file, TextEncoding encoding, bool textModeTranslates, const char* taken,
              std::size_t takenLength);
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Reads the next piece, at most size - 1 bytes up to and including a line
  // feed, into `line` and ends it with a NUL. False at the end of the text
  // and on a read error, which hands out nothing of the piece it broke.
  bool read(char* line, std::size_t size);
  // Whether the last piece stops at text that cannot be decoded: a malformed
  // sequence, an unpaired surrogate or a last byte without its pair.
  bool undecodable() const { return undecodable_; }
  // Whether reading failed, rather than reaching the end of the file.
  bool failed() const { return failed_; }

 private:
  // A block ends at a line feed or after this many UTF-16 units.
  static constexpr std::size_t kBlockUnits = 4096;

  int nextByte();
  // Decodes the next block of text. False when there is none.
  bool decodeMore();
  // Decodes one character onto the block. False at the end of the text, on
  // a read error and at undecodable text.
  bool decodeCharacter();
  bool decodeUtf8();
  bool decodeUtf16();
  bool decodeUtf32();
  void appendCodePoint(char32_t c);
  void appendUnit(char16_t unit);

  std::FILE* file_;
  TextEncoding encoding_;
  bool textModeTranslates_;
  unsigned char taken_[4] = {};
  std::size_t takenLength_ = 0;
  std::size_t takenNext_ = 0;
  // The units of a block: its last character, with a CR held before it, may
  // take three past the bound.
  char16_t units_[kBlockUnits + 3] = {};
  std::size_t unitCount_ = 0;
  // The narrow text of a block, and where the next piece begins.
  char text_[platform::kNarrowBytesPerUnit * (kBlockUnits + 3)] = {};
  std::size_t textLength_ = 0;
  std::size_t next_ = 0;
  bool heldCarriageReturn_ = false;
  bool ended_ = false;
  bool bad_ = false;
  bool failed_ = false;
  bool undecodable_ = false;
};

#endif  // ZORWOL_CLI_TEXT_DECODER_H_
