// Reading a target file as fgets reads it: pieces of at most 1023 characters,
// each up to and including the next line feed, so a longer line arrives in
// pieces. A plain file is read as it stands; a file that begins with a
// byte-order mark is decoded, and reads as the same text saved as a plain
// file in the platform's narrow encoding would read. Both pass through one
// translator (cli/text_decoder.h).

#ifndef ZORWOL_CLI_TARGET_FILE_H_
#define ZORWOL_CLI_TARGET_FILE_H_

#include <cstddef>
#include <cstdio>
#include <memory>

#include "cli/text_decoder.h"
#include "platform/text.h"

// A piece and its terminating NUL.
constexpr int kLineBufferSize = 1024;

// Opens the file of the @ form for reading, as std::fopen(fileName, "r")
// does; fileName is argv[2] after its '@'. On Windows main opens the UTF-16
// name that the narrow argument was made from, in which '?' may stand for
// what the ANSI code page cannot hold.
class TargetFileOpener {
 public:
  TargetFileOpener() = default;
  TargetFileOpener(const TargetFileOpener&) = delete;
  TargetFileOpener& operator=(const TargetFileOpener&) = delete;
  virtual ~TargetFileOpener() = default;
  virtual std::FILE* open(const char* fileName) const;
};

class TargetFileReader {
 public:
  // Reads `file`, opened in mode "r" and not yet read; the file stays the
  // caller's. It is read as the bytes it holds, from this one stream, a
  // pipe's included. Where `textModeTranslates`, the text is changed as the
  // platform's text mode would change it: CR LF becomes LF, and Ctrl-Z ends
  // the file, in a plain file and in decoded text alike.
  explicit TargetFileReader(std::FILE* file,
                            bool textModeTranslates = platform::kTextModeTranslates);
  TargetFileReader(const TargetFileReader&) = delete;
  TargetFileReader& operator=(const TargetFileReader&) = delete;

  // Reads the next piece into `line`, kLineBufferSize bytes, and ends it with
  // a NUL. False at the end of the file, and on a read error.
  bool read(char* line) { return decoder_ != nullptr && decoder_->read(line, kLineBufferSize); }
  // Whether the last piece stops at text that cannot be decoded: a malformed
  // sequence, an unpaired surrogate or a last byte without its pair.
  bool undecodable() const { return decoder_ != nullptr && decoder_->undecodable(); }
  // Whether reading failed, rather than reaching the end of the file.
  bool failed() const;

 private:
  // The file's translator; none where the stream could not be made to read
  // its bytes as they stand.
  std::unique_ptr<TextDecoder> decoder_;
};

#endif  // ZORWOL_CLI_TARGET_FILE_H_
