// Narrow text on Windows is the ANSI code page, written without best fit.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace platform {
namespace {

void appendNarrow(const wchar_t* text, int length, std::string& out) {
  if (length <= 0) return;
  // Where the ANSI code page is UTF-8, every character has its bytes, and
  // Windows takes neither the flag nor a stand-in for that code page.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* standIn = utf8 ? nullptr : "?";
  const int size = WideCharToMultiByte(CP_ACP, flags, text, length, nullptr, 0, standIn, nullptr);
  if (size <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_ACP, flags, text, length, &out[start], size, standIn, nullptr);
}

}  // namespace

void appendNarrow(std::u16string_view text, std::string& out) {
  const std::wstring wide(text.begin(), text.end());
  appendNarrow(wide.data(), static_cast<int>(wide.size()), out);
}

bool readBytesFrom(std::FILE* file, long offset) {
  // The stream's buffer holds text-mode bytes: set the mode, then seek, which
  // drops the buffer and reads again from the file.
  return _setmode(_fileno(file), _O_BINARY) != -1 && std::fseek(file, offset, SEEK_SET) == 0;
}

std::string narrowArgument(const wchar_t* argument) {
  std::string narrow;
  appendNarrow(argument, static_cast<int>(std::wcslen(argument)), narrow);
  return narrow;
}

}  // namespace platform
