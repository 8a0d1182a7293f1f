#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

#ifndef _WIN32
// The UTF-8 that POSIX narrows UTF-16 to. The units are copied to a block of
// their exact size, so a read past their end shows under the sanitizers.
std::string narrow(const std::u16string& units) {
  const std::unique_ptr<char16_t[]> exact(new char16_t[units.size()]);
  std::memcpy(exact.get(), units.data(), units.size() * sizeof(char16_t));
  std::string out(platform::kNarrowBytesPerUnit * units.size(), '\0');
  bool replaced = true;
  const std::size_t length = platform::toNarrow(exact.get(), units.size(), out.data(), &replaced);
  EXPECT_FALSE(replaced);
  out.resize(length);
  return out;
}

TEST(ToNarrow, EveryBoundOfUtf8GivesItsExactBytes) {
  struct Case {
    const char* name;
    std::u16string units;
    std::string bytes;
  };
  const Case cases[] = {
      {"U+0000", std::u16string(1, u'\0'), std::string(1, '\0')},
      {"U+007F", u"\u007F", "\x7F"},
      {"U+0080", u"\u0080", "\xC2\x80"},
      {"U+07FF", u"\u07FF", "\xDF\xBF"},
      {"U+0800", u"\u0800", "\xE0\xA0\x80"},
      {"U+FFFF", u"\uFFFF", "\xEF\xBF\xBF"},
      {"U+10000", u"\xD800\xDC00", "\xF0\x90\x80\x80"},
      {"U+1F600", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"U+10FFFF", u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
      {"one after another", u"a\u00E9\u20AC\xD83D\xDE00", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      // Past its contract, a high surrogate that ends the text is written
      // alone, and nothing past the text is read for its pair.
      {"a high surrogate at the end", u"a\xD800", "a\xED\xA0\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(narrow(c.units), c.bytes);
  }
}
#endif

TEST(ToNarrow, NothingIsNothing) {
  char out[1] = {'x'};
  bool replaced = true;
  EXPECT_EQ(platform::toNarrow(u"", 0, out, &replaced), 0u);
  EXPECT_FALSE(replaced);
}

}  // namespace
