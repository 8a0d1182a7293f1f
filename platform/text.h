// Text as the rest of zorwol holds it: narrow strings in the platform's own
// encoding, UTF-8 on POSIX and the ANSI code page on Windows. A character
// that the ANSI code page cannot hold becomes '?', never a look-alike: a
// best-fit "s" for "ŝ" would name another file or host without a word.

#ifndef ZORWOL_PLATFORM_TEXT_H_
#define ZORWOL_PLATFORM_TEXT_H_

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Whether a file opened in mode "r" reads other bytes than it holds: the
// Windows C runtime folds CR LF into LF and ends the file at Ctrl-Z.
#ifdef _WIN32
constexpr bool kTextModeTranslates = true;
#else
constexpr bool kTextModeTranslates = false;
#endif

// Appends the narrow form of `text`, UTF-16 without unpaired surrogates.
void appendNarrow(std::u16string_view text, std::string& out);

// Makes `file`, opened in mode "r", read its bytes as they are from `offset`
// on. Called right after its first `offset` bytes were read. False if the
// platform cannot.
bool readBytesFrom(std::FILE* file, long offset);

#ifdef _WIN32
// The narrow form of one argument of wmain.
std::string narrowArgument(const wchar_t* argument);
#endif

}  // namespace platform

#endif  // ZORWOL_PLATFORM_TEXT_H_
