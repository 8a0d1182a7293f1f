// The one translator of target files into the narrow text that fgets would
// hand out, in its pieces. A file that begins with a byte-order mark, as
// PowerShell and Notepad write them (UTF-8, UTF-16LE, UTF-16BE, UTF-32LE,
// UTF-32BE), is decoded into the text that the same lines saved as a plain
// file hold; a plain file is its own text (kBytes). Where the platform's
// text mode translates, both pass through the same fold: CR LF becomes LF,
// and Ctrl-Z ends the text. A piece goes out as soon as its line feed has
// been read, so a file that arrives slowly, through a pipe, is served as it
// comes.

#ifndef ZORWOL_CLI_TEXT_DECODER_H_
#define ZORWOL_CLI_TEXT_DECODER_H_

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/text.h"

// kBytes: a plain file, whose bytes are the narrow text as they stand.
enum class TextEncoding { kBytes, kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be };

struct ByteOrderMark {
  const char* bytes;
  std::size_t length;
  TextEncoding encoding;
};

// UTF-32LE's mark begins with UTF-16LE's: the longer one comes first, so
// that it wins.
inline constexpr ByteOrderMark kByteOrderMarks[] = {{"\xEF\xBB\xBF", 3, TextEncoding::kUtf8},
                                                    {"\xFF\xFE\x00\x00", 4, TextEncoding::kUtf32Le},
                                                    {"\xFF\xFE", 2, TextEncoding::kUtf16Le},
                                                    {"\x00\x00\xFE\xFF", 4, TextEncoding::kUtf32Be},
                                                    {"\xFE\xFF", 2, TextEncoding::kUtf16Be}};

// The most bytes that a reader looking for a mark reads: the longest mark's.
constexpr std::size_t longestByteOrderMark() {
  std::size_t longest = 0;
  for (const ByteOrderMark& mark : kByteOrderMarks) longest = std::max(longest, mark.length);
  return longest;
}
constexpr std::size_t kLongestByteOrderMark = longestByteOrderMark();

// The longest mark that the `length` bytes at `bytes` begin with, or null.
const ByteOrderMark* findByteOrderMark(const char* bytes, std::size_t length);
// Whether more bytes after these could still make a mark longer than them.
bool longerMarkMayFollow(const char* bytes, std::size_t length);

class TextDecoder {
 public:
  // The most bytes that a reader looking for a mark hands over: all it read,
  // where they were no mark.
  static constexpr std::size_t kMaxTaken = kLongestByteOrderMark;

  // Translates `file`, which stays the caller's, from just past the mark of
  // `encoding` (from its start for kBytes); `taken` holds the bytes already
  // read there, at most kMaxTaken of them (more throw std::length_error).
  // Where `textModeTranslates`, the text is folded as the platform's text
  // mode folds a plain file.
  TextDecoder(std::FILE* file, TextEncoding encoding, bool textModeTranslates, const char* taken,
              std::size_t takenLength);
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Reads the next piece, at most size - 1 bytes up to and including a line
  // feed, into `line` and ends it with a NUL. False at the end of the text,
  // on a read error, which hands out nothing of the piece it broke, and
  // after a piece that stopped at undecodable text.
  bool read(char* line, std::size_t size) {
    // Nothing to decode, fold or hand out first: the C library's own reader
    // of lines, the fastest there is.
    if (asItStands_ && next_ == textLength_ && takenNext_ == takenLength_) {
      return readAsItStands(line, size);
    }
    return readTranslated(line, size);
  }
  // Whether the last piece stops at text that cannot be decoded: a malformed
  // sequence, an unpaired surrogate or a last byte without its pair.
  bool undecodable() const { return state_ == State::kUndecodableHandedOut; }
  // Whether reading failed, rather than reaching the end of the file.
  bool failed() const { return state_ == State::kFailed; }

 private:
  // A block ends at a line feed or once it holds this many UTF-16 units
  // (bytes, for kBytes).
  static constexpr std::size_t kBlockUnits = 4096;
  // Its last character may be a pair that begins at the bound's last unit.
  static constexpr std::size_t kBlockCapacity = kBlockUnits + 1;

  // Where the text stands: every outcome of reading, decoding and folding.
  enum class State {
    kText,                  // more text may follow
    kCarriageReturn,        // so too, after a CR that the next character may fold
    kEnded,                 // the text ended
    kUndecodable,           // undecodable text follows what was decoded
    kUndecodableHandedOut,  // the piece that stops there went out: no more
    kFailed,                // a read failed: no more
  };
  // What a decoding step returns where it met no character; state_ says why.
  static constexpr long kStopped = -1;

  bool inText() const { return state_ == State::kText || state_ == State::kCarriageReturn; }
  bool readAsItStands(char* line, std::size_t size);
  bool readTranslated(char* line, std::size_t size);
  // Decodes the next block into text_. False when it holds no text.
  bool decodeBlock();
  template <TextEncoding kEncoding>
  bool decodeBlockOf();
  // Makes the staged units narrow text after the block's. False where the
  // platform cannot.
  bool narrowStaged();
  // The next character, or kStopped: the next raw unit of the encoding (a
  // byte, a UTF-16 unit, a UTF-32 character), then the character it begins.
  template <TextEncoding kEncoding, typename NextByte>
  long decodeCharacter(NextByte next);
  template <TextEncoding kEncoding, typename NextByte>
  long rawUnit(NextByte next);
  template <TextEncoding kEncoding>
  long decodeFrom(long raw);
  long decodeUtf8(int lead);
  template <TextEncoding kEncoding, typename NextByte>
  long nextUtf16Unit(NextByte next, bool inside);
  template <TextEncoding kEncoding>
  long decodeSurrogates(long high);
  long decodeUtf32(bool littleEndian);
  int nextByte();
  // The end of the bytes: `inside` a character, undecodable text.
  long endOfBytes(bool inside);
  // Leaves the text states for `state`, keeping a held CR as text.
  long stop(State state);
  // Passes a character through text mode's fold, then adds it to the block.
  void put(char32_t c);
  // Adds a character to the block: a byte of kBytes, or ASCII while nothing
  // waits to be made narrow, as it stands; any other as UTF-16 units.
  void add(char32_t c);

  std::FILE* file_;
  TextEncoding encoding_;
  bool textModeTranslates_;
  // A plain file that nothing folds: its bytes are its pieces.
  bool asItStands_;
  State state_ = State::kText;
  unsigned char taken_[kMaxTaken] = {};
  std::size_t takenLength_ = 0;
  std::size_t takenNext_ = 0;
  // The units of the block so far, and those of its characters that wait in
  // staging_ to be made narrow text.
  std::size_t units_ = 0;
  std::size_t staged_ = 0;
  char16_t staging_[kBlockCapacity] = {};
  // The narrow text of a block, and where the next piece begins.
  char text_[platform::kNarrowBytesPerUnit * kBlockCapacity] = {};
  std::size_t textLength_ = 0;
  std::size_t next_ = 0;
};

// A mark that another, longer mark begins with must come after it in the
// table, or the longer one would never be found.
constexpr bool longerByteOrderMarksFirst() {
  const std::size_t count = sizeof kByteOrderMarks / sizeof kByteOrderMarks[0];
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      const ByteOrderMark& first = kByteOrderMarks[i];
      const ByteOrderMark& later = kByteOrderMarks[j];
      std::size_t same = 0;
      while (same < first.length && same < later.length && first.bytes[same] == later.bytes[same]) {
        ++same;
      }
      if (same == first.length && later.length > first.length) return false;
    }
  }
  return true;
}
static_assert(longerByteOrderMarksFirst(), "a longer mark must come before a mark it begins with");

#endif  // ZORWOL_CLI_TEXT_DECODER_H_
