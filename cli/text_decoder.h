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
  // The most bytes that a reader looking for a mark reads past it: two, after
  // UTF-16LE's mark, to see that it is not UTF-32LE's.
  static constexpr std::size_t kMaxTaken = 2;

  // Decodes `file`, which stays the caller's, from just past the mark of
  // `encoding`; `taken` holds the bytes already read past the mark, at most
  // kMaxTaken of them (more throw std::length_error). Where
  // `textModeTranslates`, the text is changed as the platform's text mode
  // changes a plain file: CR LF becomes LF, and Ctrl-Z ends the file.
  TextDecoder(std::FILE* file, TextEncoding encoding, bool textModeTranslates, const char* taken,
              std::size_t takenLength);
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Reads the next piece, at most size - 1 bytes up to and including a line
  // feed, into `line` and ends it with a NUL. False at the end of the text,
  // on a read error, which hands out nothing of the piece it broke, and
  // after a piece that stopped at undecodable text.
  bool read(char* line, std::size_t size);
  // Whether the last piece stops at text that cannot be decoded: a malformed
  // sequence, an unpaired surrogate or a last byte without its pair.
  bool undecodable() const { return state_ == State::kUndecodableHandedOut; }
  // Whether reading failed, rather than reaching the end of the file.
  bool failed() const { return state_ == State::kFailed; }

 private:
  // A block ends at a line feed or once it holds this many UTF-16 units.
  static constexpr std::size_t kBlockUnits = 4096;
  // Its last character, two units, may follow a CR held back at the bound.
  static constexpr std::size_t kBlockCapacity = kBlockUnits + 2;

  enum class State {
    kText,                  // more text may follow
    kCarriageReturn,        // so too, after a CR that the next unit may fold
    kEnded,                 // the text ended
    kUndecodable,           // undecodable text follows what was decoded
    kUndecodableHandedOut,  // the piece that stops there went out: no more
    kFailed,                // a read failed: no more
  };

  // Decodes the next block into text_. False when it holds no text.
  bool decodeBlock();
  template <TextEncoding kEncoding>
  bool decodeBlockOf();
  // Makes the staged units narrow text after the block's. False where the
  // platform cannot.
  bool narrowStaged(std::size_t& staged);
  // The next character, or a negative outcome: the end of the text,
  // undecodable text or a failed read.
  template <TextEncoding kEncoding, typename NextByte>
  long decodeCharacter(NextByte next);
  long decodeUtf8(int lead);
  template <TextEncoding kEncoding, typename NextByte>
  long nextUtf16Unit(NextByte next, bool inside);
  template <TextEncoding kEncoding>
  long decodeSurrogates(long high);
  long decodeUtf32(bool littleEndian);
  int nextByte();
  // What the end of the bytes means: `inside` a character, undecodable text.
  long endOfBytes(bool inside) const;
  // Stages a character's units as text mode would read it.
  void put(char32_t c, std::size_t& staged);
  // Leaves the text states, staging a held CR as text.
  void finish(State state, std::size_t& staged);

  std::FILE* file_;
  TextEncoding encoding_;
  bool textModeTranslates_;
  State state_ = State::kText;
  unsigned char taken_[kMaxTaken] = {};
  std::size_t takenLength_ = 0;
  std::size_t takenNext_ = 0;
  // The units of the block that are not ASCII, until they are made narrow.
  char16_t units_[kBlockCapacity] = {};
  // The narrow text of a block, and where the next piece begins.
  char text_[platform::kNarrowBytesPerUnit * kBlockCapacity] = {};
  std::size_t textLength_ = 0;
  std::size_t next_ = 0;
};

#endif  // ZORWOL_CLI_TEXT_DECODER_H_
