// Narrow text on Windows is the ANSI code page, written without best fit.

#include "platform/text.h"

#include <fcntl.h>
#include <io.h>

#include "platform/win32.h"

namespace platform {

// The C runtime keeps a file's mode with its descriptor, and a stream that
// has read nothing has buffered nothing, so the mode may change here.
bool readBytesAsTheyStand(std::FILE* file) { return _setmode(_fileno(file), _O_BINARY) != -1; }

std::size_t toNarrow(const wchar_t* text, std::size_t length, char* out, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  if (length == 0) return 0;
  // Where the ANSI code page is UTF-8, every character has its bytes, and
  // Windows takes neither the flag nor a stand-in for that code page.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* standIn = utf8 ? nullptr : "?";
  BOOL usedStandIn = FALSE;
  const int written = WideCharToMultiByte(CP_ACP, flags, text, static_cast<int>(length), out,
                                          static_cast<int>(kNarrowBytesPerUnit * length), standIn,
                                          utf8 ? nullptr : &usedStandIn);
  if (written <= 0) return kNarrowFailed;
  if (replaced != nullptr) *replaced = usedStandIn != FALSE;
  return static_cast<std::size_t>(written);
}

std::size_t toNarrow(const char16_t* text, std::size_t length, char* out, bool* replaced) {
  if (replaced != nullptr) *replaced = false;
  // The same units as wchar_t, a part at a time.
  constexpr std::size_t kPart = 256;
  wchar_t wide[kPart];
  std::size_t written = 0;
  for (std::size_t done = 0; done < length;) {
    std::size_t count = length - done;
    if (count > kPart) {
      count = kPart;
      // A part never ends between the two units of a pair.
      const char16_t last = text[done + count - 1];
      if (last >= 0xD800 && last <= 0xDBFF) --count;
    }
    for (std::size_t i = 0; i < count; ++i) wide[i] = static_cast<wchar_t>(text[done + i]);
    bool partReplaced = false;
    const std::size_t part = toNarrow(wide, count, out + written, &partReplaced);
    if (part == kNarrowFailed) return kNarrowFailed;
    if (replaced != nullptr && partReplaced) *replaced = true;
    written += part;
    done += count;
  }
  return written;
}

}  // namespace platform
