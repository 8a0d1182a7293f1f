// For the tests of reading target files: text in each encoding with its
// mark, and a stream that fails part of the way through.

#ifndef ZORWOL_CLI_TEST_FILES_H_
#define ZORWOL_CLI_TEST_FILES_H_

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace test_files {

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kUtf16LeMark = "\xFF\xFE";
const std::string kUtf16BeMark = "\xFE\xFF";
// UTF-32, as PowerShell's utf32 (little-endian) and its big-endian twin write it.
const std::string kUtf32LeMark("\xFF\xFE\0\0", 4);
const std::string kUtf32BeMark("\0\0\xFE\xFF", 4);

// UTF-16 code units as bytes, in either order.
inline std::string utf16(const std::u16string& units, bool littleEndian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

inline std::string utf32(const std::u32string& text, bool littleEndian) {
  std::string bytes;
  for (const char32_t c : text) {
    const char b[] = {static_cast<char>(c >> 24), static_cast<char>(c >> 16),
                      static_cast<char>(c >> 8), static_cast<char>(c)};
    bytes += littleEndian ? std::string{b[3], b[2], b[1], b[0]} : std::string(b, 4);
  }
  return bytes;
}

inline std::string le(const std::u16string& units) { return kUtf16LeMark + utf16(units, true); }
inline std::string be(const std::u16string& units) { return kUtf16BeMark + utf16(units, false); }
inline std::string le32(const std::u32string& text) { return kUtf32LeMark + utf32(text, true); }
inline std::string be32(const std::u32string& text) { return kUtf32BeMark + utf32(text, false); }

#ifdef __GLIBC__
constexpr bool kCanFailStreams = true;

// A stream that hands out `chunks`, one a read, as a pipe hands out what
// its writer wrote, and then ends or, with `fails`, fails with EIO, as a
// disk or a network share may. Where `reads` is given, it counts the reads
// that asked the source for bytes.
inline std::FILE* scriptedStream(
    std::vector<std::string> chunks, bool fails,
    int* reads = nullptr) {  // NOLINT(readability-non-const-parameter): counted through
  struct Source {
    std::vector<std::string> chunks;
    std::size_t next;
    bool fails;
    int* reads;
  };
  cookie_io_functions_t functions = {};
  functions.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* source = static_cast<Source*>(cookie);
    if (source->reads != nullptr) ++*source->reads;
    while (source->next < source->chunks.size() && source->chunks[source->next].empty()) {
      ++source->next;
    }
    if (source->next == source->chunks.size()) {
      if (!source->fails) return 0;
      errno = EIO;
      return -1;
    }
    std::string& chunk = source->chunks[source->next];
    const std::size_t count = std::min(size, chunk.size());
    chunk.copy(buffer, count);
    chunk.erase(0, count);
    return static_cast<ssize_t>(count);
  };
  functions.close = [](void* cookie) {
    delete static_cast<Source*>(cookie);
    return 0;
  };
  return fopencookie(new Source{std::move(chunks), 0, fails, reads}, "r", functions);
}
#else
constexpr bool kCanFailStreams = false;

inline std::FILE* scriptedStream(const std::vector<std::string>& /*chunks*/, bool /*fails*/,
                                 int* /*reads*/ = nullptr) {
  return nullptr;
}
#endif

// A stream that reads `bytes` and then fails.
inline std::FILE* failingStream(const std::string& bytes) { return scriptedStream({bytes}, true); }

}  // namespace test_files

#endif  // ZORWOL_CLI_TEST_FILES_H_
