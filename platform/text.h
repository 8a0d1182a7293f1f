// Text as the rest of zorwol holds it: narrow strings in the platform's own
// encoding, UTF-8 on POSIX and the ANSI code page on Windows. A character
// that the ANSI code page cannot hold becomes '?', never a look-alike: a
// best-fit "s" for "ŝ" would name another file or host without a word.

#ifndef ZORWOL_PLATFORM_TEXT_H_
#define ZORWOL_PLATFORM_TEXT_H_

#include <cstddef>
#include <cstdio>

namespace platform {

// Whether a file opened in mode "r" reads other bytes than it holds: the
// Windows C runtime folds CR LF into LF and ends the file at Ctrl-Z.
#ifdef _WIN32
constexpr bool kTextModeTranslates = true;
#else
constexpr bool kTextModeTranslates = false;
#endif

// Makes `file`, opened in mode "r" and not yet read, read the bytes that it
// holds, as mode "rb" would: where text mode translates, the reader does what
// it would do to plain text itself, and a marked file is decoded from the
// same stream, a pipe's included. False where the platform refused.
bool readBytesAsTheyStand(std::FILE* file);

// The next byte of `file`, as std::getc gives it, without taking the
// stream's lock, which costs more than the byte itself: a file is read from
// one thread.
inline int getByte(std::FILE* file) {
#ifdef _WIN32
  return _getc_nolock(file);
#else
  return getc_unlocked(file);
#endif
}

// The bytes that `file` has read from its source and not yet handed out,
// where the C library shows them, as glibc and msvcrt do: a view into its
// buffer, of which takeBuffered then hands out `count` bytes as getByte would
// have. Elsewhere none: the bytes come through getByte alone.
struct Buffered {
  const unsigned char* bytes;
  std::size_t count;
};
inline Buffered buffered(std::FILE* file) {
#if defined(__GLIBC__)
  return {reinterpret_cast<const unsigned char*>(file->_IO_read_ptr),
          static_cast<std::size_t>(file->_IO_read_end - file->_IO_read_ptr)};
#elif defined(_WIN32) && !defined(_UCRT)
  // msvcrt's, which its own _getc_nolock reads.
  return {reinterpret_cast<const unsigned char*>(file->_ptr),
          file->_cnt > 0 ? static_cast<std::size_t>(file->_cnt) : 0};
#else
  (void)file;
  return {nullptr, 0};
#endif
}
inline void takeBuffered(std::FILE* file, std::size_t count) {
#if defined(__GLIBC__)
  file->_IO_read_ptr += count;
#elif defined(_WIN32) && !defined(_UCRT)
  file->_ptr += count;
  file->_cnt -= static_cast<int>(count);
#else
  (void)file;
  (void)count;
#endif
}

// The most bytes of narrow text that one UTF-16 unit becomes.
constexpr std::size_t kNarrowBytesPerUnit = 3;

// What toNarrow returns when the platform could not convert the text.
constexpr std::size_t kNarrowFailed = static_cast<std::size_t>(-1);

// Writes the narrow form of `length` units of UTF-16 without unpaired
// surrogates to `out`, which holds kNarrowBytesPerUnit * length bytes, and
// returns how many bytes it wrote, or kNarrowFailed. Where `replaced` is
// given, it is set to whether a character became '?'.
std::size_t toNarrow(const char16_t* text, std::size_t length, char* out, bool* replaced = nullptr);

#ifdef _WIN32
// The same for wide text, an argument of wmain, say.
std::size_t toNarrow(const wchar_t* text, std::size_t length, char* out, bool* replaced = nullptr);
#endif

}  // namespace platform

#endif  // ZORWOL_PLATFORM_TEXT_H_
