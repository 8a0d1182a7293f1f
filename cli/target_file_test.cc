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
  // Mode "r" where it folds; a stream that does not fold where it does not.
  std::FILE* file = std::fopen(path.c_str(), fold ? "r" : "rb");
  EXPECT_NE(file, nullptr);
  Reading reading;
  if (file == nullptr) return reading;
  TargetFileReader reader(file, TargetFileOpener(), path.c_str(), fold);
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

// UTF-32, as PowerShell's utf32 (little-endian) and its big-endian twin write it.
const std::string kUtf32LeMark("\xFF\xFE\0\0", 4);
const std::string kUtf32BeMark("\0\0\xFE\xFF", 4);

std::string utf32(const std::u32string& text, bool littleEndian) {
  std::string bytes;
  for (const char32_t c : text) {
    const char b[] = {static_cast<char>(c >> 24), static_cast<char>(c >> 16),
                      static_cast<char>(c >> 8), static_cast<char>(c)};
    bytes += littleEndian ? std::string{b[3], b[2], b[1], b[0]} : std::string(b, 4);
  }
  return bytes;
}

std::string le32(const std::u32string& text) { return kUtf32LeMark + utf32(text, true); }
std::string be32(const std::u32string& text) { return kUtf32BeMark + utf32(text, false); }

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
      {"UTF-32LE", le32(U"a b\r\nc"), false, {"a b\r\n", "c"}},
      {"UTF-32BE", be32(U"a b\nc\n"), false, {"a b\n", "c\n"}},
      {"UTF-32LE mark only", kUtf32LeMark, false, {}},
      {"UTF-32BE, CR LF folded", be32(U"a b\r\n\r\nc"), true, {"a b\n", "\n", "c"}},
      {"UTF-32LE, Ctrl-Z ends the file", le32(U"a\n\x1A\n"), true, {"a\n"}},
      // UTF-16LE's mark, and text that is not UTF-32LE's rest of it.
      {"UTF-16LE, text after the first two bytes", le(u"ab\n"), false, {"ab\n"}},
      {"UTF-16LE, folded, text after the first two bytes", le(u"\r\nb"), true, {"\n", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, c.fold);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_FALSE(reading.undecodable);
  }
}

// The longest mark begins with two NULs: a plain file that begins so keeps
// them, and the bytes after them.
TEST(TargetFileReader, PlainFileThatBeginsLikeUtf32BeKeepsItsBytes) {
  const std::string path = testing::TempDir() + "zorwol-nuls.txt";
  std::ofstream(path, std::ios::binary) << std::string("\0\0\xFE\nx y\n\0\0\xFE", 11);
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  TargetFileReader reader(file, TargetFileOpener(), path.c_str(), false);
  char line[kLineBufferSize];
  ASSERT_TRUE(reader.read(line));
  EXPECT_EQ(std::string(line, 5), std::string("\0\0\xFE\n\0", 5));
  ASSERT_TRUE(reader.read(line));
  EXPECT_STREQ(line, "x y\n");
  ASSERT_TRUE(reader.read(line));
  EXPECT_EQ(std::string(line, 4), std::string("\0\0\xFE\0", 4));
  EXPECT_FALSE(reader.read(line));
  EXPECT_FALSE(reader.failed());
  (void)std::fclose(file);
}

// Where text mode changes bytes, the decoded bytes come from a binary stream
// of the file's own: a stream's mode never changes once it was read from.
class CountingOpener : public TargetFileOpener {
 public:
  std::FILE* open(const char* fileName, bool binary) const override {
    binaryOpens += binary ? 1 : 0;
    return TargetFileOpener::open(fileName, binary);
  }
  mutable int binaryOpens = 0;
};

TEST(TargetFileReader, MarkedFileIsReadFromABinaryStreamOfItsOwn) {
  struct Case {
    const char* name;
    std::string bytes;
    bool fold;
    const char* line;
    int binaryOpens;
  };
  // A plain file is read as the C runtime reads it, on POSIX as it stands.
  const char* plain = platform::kTextModeTranslates ? "a b\n" : "a b\r\n";
  const Case cases[] = {
      {"plain, folded", "a b\r\n", true, plain, 0},
      {"UTF-16LE, folded", le(u"a b\r\n"), true, "a b\n", 1},
      {"UTF-16LE, read as it is", le(u"a b\r\n"), false, "a b\r\n", 0},
      {"UTF-32BE, folded", be32(U"a b\r\n"), true, "a b\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = testing::TempDir() + "zorwol-binary-stream.txt";
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    const CountingOpener opener;
    {
      TargetFileReader reader(file, opener, path.c_str(), c.fold);
      char line[kLineBufferSize];
      ASSERT_TRUE(reader.read(line));
      EXPECT_STREQ(line, c.line);
      EXPECT_FALSE(reader.failed());
    }
    (void)std::fclose(file);
    EXPECT_EQ(opener.binaryOpens, c.binaryOpens);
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
  const Reading pair = readAll(le(std::u16string(2047, u'a') + u"\xD83D\xDE00\n"), true);
  EXPECT_FALSE(pair.undecodable);
#ifndef _WIN32
  EXPECT_EQ(joined(pair), std::string(2047, 'a') + "\xF0\x9F\x98\x80\n");
#endif
  const Reading crlf = readAll(le(std::u16string(2047, u'a') + u"\r\n"), true);
  EXPECT_EQ(joined(crlf), std::string(2047, 'a') + "\n");
  // Read from the stream that told the mark, UTF-16LE's mark is told from
  // UTF-32LE's by two more bytes, which start the text: the boundary moves.
  const Reading shifted = readAll(le(std::u16string(2048, u'a') + u"\xD83D\xDE00\n"), false);
  EXPECT_FALSE(shifted.undecodable);
#ifndef _WIN32
  EXPECT_EQ(joined(shifted), std::string(2048, 'a') + "\xF0\x9F\x98\x80\n");
#endif
  const Reading wide = readAll(le32(std::u32string(1023, U'a') + U"\U0001F600\n"), false);
  EXPECT_FALSE(wide.undecodable);
#ifndef _WIN32
  EXPECT_EQ(joined(wide), std::string(1023, 'a') + "\xF0\x9F\x98\x80\n");
#endif
  for (const std::size_t before : {4093u, 4094u, 4095u}) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, 'a') + "\xE2\x82\xAC\n";  // the euro sign
    const Reading reading = readAll(kUtf8Mark + text, false);
    EXPECT_FALSE(reading.undecodable);
#ifndef _WIN32
    EXPECT_EQ(joined(reading), text);
#endif
  }
  for (const std::size_t before : {4092u, 4093u, 4094u, 4095u}) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, 'a') + "\xF0\x9F\x98\x80\n";
    const Reading reading = readAll(kUtf8Mark + text, false);
    EXPECT_FALSE(reading.undecodable);
#ifndef _WIN32
    EXPECT_EQ(joined(reading), text);
#endif
  }
}

#ifndef _WIN32
// Each bound of each decoder, and of the UTF-8 that POSIX narrows to, by the
// exact text it gives.
TEST(TargetFileReader, EveryBoundGivesItsExactText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8 U+007F", kUtf8Mark + "\x7F", "\x7F"},
      {"UTF-8 U+0080, lead C2", kUtf8Mark + "\xC2\x80", "\xC2\x80"},
      {"UTF-8 U+07FF, lead DF", kUtf8Mark + "\xDF\xBF", "\xDF\xBF"},
      {"UTF-8 U+0800, lead E0 then A0", kUtf8Mark + "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"UTF-8 U+D7FF, lead ED then 9F", kUtf8Mark + "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"UTF-8 U+E000, lead EE", kUtf8Mark + "\xEE\x80\x80", "\xEE\x80\x80"},
      {"UTF-8 U+FFFF, lead EF", kUtf8Mark + "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      {"UTF-8 U+10000, lead F0 then 90", kUtf8Mark + "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"UTF-8 U+1F600", kUtf8Mark + "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"UTF-8 U+10FFFF, lead F4 then 8F", kUtf8Mark + "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"UTF-16 U+007F", le(u"\u007F"), "\x7F"},
      {"UTF-16 U+0080", le(u"\u0080"), "\xC2\x80"},
      {"UTF-16 U+07FF", be(u"\u07FF"), "\xDF\xBF"},
      {"UTF-16 U+0800", be(u"\u0800"), "\xE0\xA0\x80"},
      {"UTF-16 U+FFFF", le(u"\uFFFF"), "\xEF\xBF\xBF"},
      {"UTF-16 D800 DC00, U+10000", le(u"\xD800\xDC00"), "\xF0\x90\x80\x80"},
      {"UTF-16 D83D DE00, U+1F600", be(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80"},
      {"UTF-16 DBFF DFFF, U+10FFFF", be(u"\xDBFF\xDFFF"), "\xF4\x8F\xBF\xBF"},
      {"UTF-32 U+007F", le32(U"\u007F"), "\x7F"},
      {"UTF-32 U+0080", be32(U"\u0080"), "\xC2\x80"},
      {"UTF-32 U+07FF", le32(U"\u07FF"), "\xDF\xBF"},
      {"UTF-32 U+0800", be32(U"\u0800"), "\xE0\xA0\x80"},
      {"UTF-32 U+D7FF", le32(U"\uD7FF"), "\xED\x9F\xBF"},
      {"UTF-32 U+E000", be32(U"\uE000"), "\xEE\x80\x80"},
      {"UTF-32 U+FFFF", le32(U"\uFFFF"), "\xEF\xBF\xBF"},
      {"UTF-32 U+10000", be32(U"\U00010000"), "\xF0\x90\x80\x80"},
      {"UTF-32 U+1F600", le32(U"\U0001F600"), "\xF0\x9F\x98\x80"},
      {"UTF-32 U+10FFFF", be32(U"\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, false);
    EXPECT_FALSE(reading.undecodable);
    EXPECT_EQ(joined(reading), c.text);
  }
}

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
      // Each bound of the UTF-8 decoder, just past it.
      {"UTF-8, lead 80", kUtf8Mark + "a\x80\x80", {"a"}},
      {"UTF-8, lead BF", kUtf8Mark + "\xBF", {""}},
      {"UTF-8, lead C1, overlong", kUtf8Mark + "\xC1\xBF", {""}},
      {"UTF-8, lead E0 then 9F, overlong", kUtf8Mark + "\xE0\x9F\xBF", {""}},
      {"UTF-8, lead ED then A0, a surrogate", kUtf8Mark + "\xED\xA0\x80", {""}},
      {"UTF-8, lead ED then BF, a surrogate", kUtf8Mark + "\xED\xBF\xBF", {""}},
      {"UTF-8, lead F0 then 8F, overlong", kUtf8Mark + "\xF0\x8F\xBF\xBF", {""}},
      {"UTF-8, lead F4 then 90, past U+10FFFF", kUtf8Mark + "\xF4\x90\x80\x80", {""}},
      {"UTF-8, lead F5", kUtf8Mark + "\xF5\x80\x80\x80", {""}},
      {"UTF-8, a continuation below 80", kUtf8Mark + "\xC2\x7F", {""}},
      {"UTF-8, a continuation past BF", kUtf8Mark + "\xC2\xC0", {""}},
      {"UTF-8, a last continuation past BF", kUtf8Mark + "\xE1\x80\xC0", {""}},
      // Surrogates: each bound, alone.
      {"UTF-16, D800 alone",
       be(u"\xD800"
          u"a"),
       {""}},
      {"UTF-16, DBFF alone", le(u"\xDBFF\xDBFF"), {""}},
      {"UTF-16, DC00 alone", be(u"\xDC00"), {""}},
      {"UTF-16, DFFF alone", le(u"a\xDFFF"), {"a"}},
      {"UTF-16, DFFF before DC00", le(u"\xDFFF\xDC00"), {""}},
      // UTF-32: past the last character, surrogates, and a cut last unit.
      {"UTF-32, U+110000", le32(U"a") + utf32(std::u32string(1, char32_t{0x110000}), true), {"a"}},
      {"UTF-32, the highest value", be32(U"") + std::string(4, '\xFF'), {""}},
      {"UTF-32, D800", le32(U"") + utf32(std::u32string(1, char32_t{0xD800}), true), {""}},
      {"UTF-32, DFFF", be32(U"") + utf32(std::u32string(1, char32_t{0xDFFF}), false), {""}},
      {"UTF-32, one byte past the last unit", le32(U"a\n") + "b", {"a\n", ""}},
      {"UTF-32, three bytes past the last unit",
       be32(U"a\nb") + std::string("\0\0\0", 3),
       {"a\n", "b"}},
      // UTF-16LE's mark and one byte: not UTF-32LE's, and an odd byte.
      {"UTF-16LE mark and one byte", std::string("\xFF\xFE\0", 3), {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, false);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_TRUE(reading.undecodable);
  }
}

}  // namespace
