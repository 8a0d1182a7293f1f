#include "cli/target_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Reading {
  std::vector<std::string> pieces;
  bool undecodable = false;  // the last piece stops at undecodable text
};

// Every piece of a file holding `bytes`, read as the platform reads it
// (`fold` set) or byte for byte.
Reading readAll(const std::string& bytes, bool fold) {
  // A file of each test's own: CTest may run the tests side by side.
  const std::string path = testing::TempDir() + "zorwol-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  std::ofstream(path, std::ios::binary) << bytes;
  std::FILE* file = std::fopen(path.c_str(), "r");
  EXPECT_NE(file, nullptr);
  Reading reading;
  if (file == nullptr) return reading;
  TargetFileReader reader(file, fold);
  char line[kLineBufferSize];
  while (!reading.undecodable && reader.read(line)) {
    reading.pieces.emplace_back(line);
    reading.undecodable = reader.undecodable();
  }
  EXPECT_FALSE(reader.failed());
  (void)std::fclose(file);
  return reading;
}

const std::string kUtf8Mark = "\xEF\xBB\xBF";
const std::string kUtf16LeMark = "\xFF\xFE";
const std::string kUtf16BeMark = "\xFE\xFF";

// UTF-16 code units as bytes, in either order.
std::string utf16(const std::u16string& units, bool littleEndian) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += littleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

std::string le(const std::u16string& units) { return kUtf16LeMark + utf16(units, true); }
std::string be(const std::u16string& units) { return kUtf16BeMark + utf16(units, false); }

TEST(TargetFileReader, ReadsEveryEncodingAsItsPlainText) {
  struct Case {
    const char* name;
    std::string bytes;
    bool fold;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"plain", "a b\n\nc", false, {"a b\n", "\n", "c"}},
      {"plain, empty", "", false, {}},
      // Bytes read while looking for a mark stay the file's own.
      {"plain, a mark's first byte and a line feed", "\xFF\nx y\n", false, {"\xFF\n", "x y\n"}},
      {"plain, two bytes of the UTF-8 mark", "\xEF\xBB", false, {"\xEF\xBB"}},
      {"plain, almost the UTF-8 mark", "\xEF\xBB\xBE y\n", false, {"\xEF\xBB\xBE y\n"}},
      {"plain, the other order's first byte", "\xFE\xFE", false, {"\xFE\xFE"}},
      {"UTF-8 mark", kUtf8Mark + "a b\r\nc", false, {"a b\r\n", "c"}},
      {"UTF-8 mark only", kUtf8Mark, false, {}},
      {"UTF-16LE", le(u"a b\r\nc"), false, {"a b\r\n", "c"}},
      {"UTF-16BE", be(u"a b\nc\n"), false, {"a b\n", "c\n"}},
      {"UTF-16LE mark only", kUtf16LeMark, false, {}},
      // As Windows reads a plain file in text mode.
      {"UTF-16LE, CR LF folded", le(u"a b\r\n\r\nc\r"), true, {"a b\n", "\n", "c\r"}},
      {"UTF-8, CR LF folded", kUtf8Mark + "a\r\n", true, {"a\n"}},
      {"UTF-16BE, a lone CR stays", be(u"a\rb\r\r\n"), true, {"a\rb\r\n"}},
      {"UTF-16LE, Ctrl-Z ends the file", le(u"a\n\x1A\xD800"), true, {"a\n"}},
      {"UTF-16LE, Ctrl-Z is text without folding", le(u"a\x1A"), false, {"a\x1A"}},
      {"UTF-16LE, NUL is text", le(std::u16string(u"a\0b", 3)), false, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, c.fold);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_FALSE(reading.undecodable);
  }
}

TEST(TargetFileReader, DecodedTextArrivesInPiecesOf1023) {
  const std::string line(1500, 'a');
  const Reading reading = readAll(le(std::u16string(1500, u'a') + u"\r\n"), false);
  EXPECT_EQ(reading.pieces,
            (std::vector<std::string>{line.substr(0, 1023), line.substr(1023) + "\r\n"}));
  // Folded, a line of 1022 and its CR LF fit one piece, as on Windows.
  const Reading folded = readAll(be(std::u16string(1022, u'a') + u"\r\nb"), true);
  EXPECT_EQ(folded.pieces, (std::vector<std::string>{std::string(1022, 'a') + "\n", "b"}));
}

// The decoder reads a block at a time: a character or a CR LF may be cut by
// the end of a block.
std::string joined(const Reading& reading) {
  std::string text;
  for (const std::string& piece : reading.pieces) text += piece;
  return text;
}

TEST(TargetFileReader, CharactersCutByABlockEndStayWhole) {
  // The high surrogate ends the first block, its low one begins the next.
  const Reading pair = readAll(le(std::u16string(2047, u'a') + u"\xD83D\xDE00\n"), false);
  EXPECT_FALSE(pair.undecodable);
#ifndef _WIN32
  EXPECT_EQ(joined(pair), std::string(2047, 'a') + "\xF0\x9F\x98\x80\n");
#endif
  const Reading crlf = readAll(le(std::u16string(2047, u'a') + u"\r\n"), true);
  EXPECT_EQ(joined(crlf), std::string(2047, 'a') + "\n");
  for (const std::size_t before : {4093u, 4094u, 4095u}) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, 'a') + "\xE2\x82\xAC\n";  // the euro sign
    const Reading reading = readAll(kUtf8Mark + text, false);
    EXPECT_FALSE(reading.undecodable);
#ifndef _WIN32
    EXPECT_EQ(joined(reading), text);
#endif
  }
}

#ifndef _WIN32
TEST(TargetFileReader, NarrowTextIsUtf8) {
  const Reading reading = readAll(be(u"\u00E9 \u015D \u76EE \xD83D\xDE00\n"), false);
  EXPECT_EQ(reading.pieces,
            (std::vector<std::string>{"\xC3\xA9 \xC5\x9D \xE7\x9B\xAE \xF0\x9F\x98\x80\n"}));
}
#endif

TEST(TargetFileReader, UndecodableTextEndsTheReadingAtItsPiece) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> pieces;  // the last one stops at the fault
  };
  const Case cases[] = {
      {"odd last byte", le(u"a b\n") + "x", {"a b\n", ""}},
      {"odd last byte after text", be(u"a b\nc") + "x", {"a b\n", "c"}},
      {"unpaired high surrogate", le(u"a\n\xD800z\n"), {"a\n", ""}},
      {"high surrogate at the end", be(u"a\nb\xDBFF"), {"a\n", "b"}},
      {"unpaired low surrogate", le(u"a\n\xDC00"), {"a\n", ""}},
      {"two high surrogates", le(u"\xD800\xD800\xDC00"), {""}},
      {"UTF-8, a byte that starts nothing", kUtf8Mark + "a\n\xFF", {"a\n", ""}},
      {"UTF-8, an overlong form", kUtf8Mark + "\xC0\x80", {""}},
      {"UTF-8, a surrogate", kUtf8Mark + "b\xED\xA0\x80", {"b"}},
      {"UTF-8, past U+10FFFF", kUtf8Mark + "\xF4\x90\x80\x80", {""}},
      {"UTF-8, cut by the end", kUtf8Mark + "a\n\xE2\x82", {"a\n", ""}},
      {"UTF-8, a missing continuation", kUtf8Mark + "\xE2\x82z", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, false);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_TRUE(reading.undecodable);
  }
}

}  // namespace
