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
