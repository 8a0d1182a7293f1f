// Narrow text on POSIX is UTF-8, and a file reads the same in any mode.

#include "platform/text.h"

namespace platform {

bool readBytesAsTheyStand(std::FILE* /*file*/) { return true; }

std::size_t toNarrow(const char16_t* text, std::size_t length, char* out, bool* replaced) {
  // UTF-8 holds every character.
  if (replaced != nullptr) *replaced = false;
  char* end = out;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {  // most text
      *end++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x800) {
      *end++ = static_cast<char>(0xC0 | (c >> 6));
      *end++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *end++ = static_cast<char>(0xE0 | (c >> 12));
      *end++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *end++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *end++ = static_cast<char>(0xF0 | (c >> 18));
      *end++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *end++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *end++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<std::size_t>(end - out);
}

}  // namespace platform
