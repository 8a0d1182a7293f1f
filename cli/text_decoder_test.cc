#include "cli/text_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/test_files.h"

namespace {

using test_files::be;
using test_files::be32;
using test_files::kUtf16LeMark;
using test_files::kUtf32LeMark;
using test_files::kUtf8Mark;
using test_files::le;
using test_files::le32;
using test_files::utf32;

constexpr std::size_t kPiece = 1024;

struct Reading {
  std::vector<std::string> pieces;
  bool undecodable = false;  // the last piece stops at undecodable text
};

// Every piece of `stream`, which holds what follows the mark of `encoding`.
Reading readStream(std::FILE* stream, TextEncoding encoding, bool fold) {
  Reading reading;
  TextDecoder decoder(stream, encoding, fold, "", 0);
  char line[kPiece];
  while (!reading.undecodable && decoder.read(line, sizeof line)) {
    reading.pieces.emplace_back(line);
    reading.undecodable = decoder.undecodable();
  }
  EXPECT_FALSE(decoder.failed());
  return reading;
}

// Every piece of `bytes`, a mark and the text after it, decoded with its
// text changed as text mode changes a plain file (`fold` set) or not.
Reading readAll(const std::string& bytes, bool fold) {
  const ByteOrderMark* mark = findByteOrderMark(bytes.data(), bytes.size());
  EXPECT_NE(mark, nullptr);
  if (mark == nullptr) return {};
  // A file of each test's own: CTest may run the tests side by side.
  const std::string path = testing::TempDir() + "zorwol-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  std::ofstream(path, std::ios::binary) << bytes.substr(mark->length);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  Reading reading = readStream(file, mark->encoding, fold);
  (void)std::fclose(file);
  return reading;
}

TEST(TextDecoder, ReadsEveryEncodingAsItsPlainText) {
  struct Case {
    const char* name;
    std::string bytes;
    bool fold;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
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
      {"UTF-32LE", le32(U"a b\r\nc"), false, {"a b\r\n", "c"}},
      {"UTF-32BE", be32(U"a b\nc\n"), false, {"a b\n", "c\n"}},
      {"UTF-32LE mark only", kUtf32LeMark, false, {}},
      {"UTF-32BE, CR LF folded", be32(U"a b\r\n\r\nc"), true, {"a b\n", "\n", "c"}},
      {"UTF-32LE, Ctrl-Z ends the file", le32(U"a\n\x1A\n"), true, {"a\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, c.fold);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_FALSE(reading.undecodable);
  }
}

TEST(TextDecoder, DecodedTextArrivesInPiecesOf1023) {
  const std::string line(1500, 'a');
  const Reading reading = readAll(le(std::u16string(1500, u'a') + u"\r\n"), false);
  EXPECT_EQ(reading.pieces,
            (std::vector<std::string>{line.substr(0, 1023), line.substr(1023) + "\r\n"}));
  // Folded, a line of 1022 and its CR LF fit one piece, as on Windows.
  const Reading folded = readAll(be(std::u16string(1022, u'a') + u"\r\nb"), true);
  EXPECT_EQ(folded.pieces, (std::vector<std::string>{std::string(1022, 'a') + "\n", "b"}));
}

// A block ends at a line feed or after 4096 units: a long line is decoded in
// blocks, and a character or a CR LF may stand at a block's end.
std::string joined(const Reading& reading) {
  std::string text;
  for (const std::string& piece : reading.pieces) text += piece;
  return text;
}

// The widest blocks: lines of characters that are each three bytes of narrow
// text or a pair, before and after a CR held back, before ASCII, and a pair
// that begins at the bound's last unit. Their text is the platform's narrow
// form of the line.
TEST(TextDecoder, TheWidestBlocksKeepTheirText) {
  std::u16string pairs;
  for (int i = 0; i < 3000; ++i) pairs += u"\xD83D\xDE00";
  const std::u16string wide(4095, u'\u4E00');
  const struct {
    std::u16string line;
    std::u16string folded;
  } lines[] = {
      {wide + u"\r\xD83D\xDE00\r\n", wide + u"\r\xD83D\xDE00\n"},
      {wide + u"\u4E00\r\xD83D\xDE00\r\n", wide + u"\u4E00\r\xD83D\xDE00\n"},
      {wide + u"\xD83D\xDE00\n", wide + u"\xD83D\xDE00\n"},
      {std::u16string(10000, u'\u4E00') + u"\n", std::u16string(10000, u'\u4E00') + u"\n"},
      {pairs + u"\n", pairs + u"\n"},
      {std::u16string(4000, u'\u4E00') + std::u16string(5000, u'a') + u"\n",
       std::u16string(4000, u'\u4E00') + std::u16string(5000, u'a') + u"\n"},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.line.size());
    std::string expected(platform::kNarrowBytesPerUnit * l.folded.size(), '\0');
    expected.resize(platform::toNarrow(l.folded.data(), l.folded.size(), expected.data()));
    EXPECT_EQ(joined(readAll(le(l.line + u"b\n"), true)), expected + "b\n");
  }
}

// A unit one of whose bytes is printable ASCII is no ASCII unless its other
// bytes are zero, in every byte order.
TEST(TextDecoder, UnitsWithAPrintableByteAreNoAscii) {
  const std::u16string line = u"a\u0141\u4E41\u4100b\n";
  std::string expected(platform::kNarrowBytesPerUnit * line.size(), '\0');
  expected.resize(platform::toNarrow(line.data(), line.size(), expected.data()));
  const std::u32string wide(line.begin(), line.end());
  for (const std::string& bytes : {le(line), be(line), le32(wide), be32(wide)}) {
    SCOPED_TRACE(bytes.substr(0, 4));
    EXPECT_EQ(joined(readAll(bytes, false)), expected);
  }
}

TEST(TextDecoder, CharactersCutByABlockEndStayWhole) {
  // Around the bound of 4096 units: a pair, a CR LF, and the fullest block,
  // 4095 units, a CR held back at the bound, then a pair.
  const std::u16string pair = u"\xD83D\xDE00";
  const std::string pairText = "\xF0\x9F\x98\x80";
  const std::u16string pairLf = pair + u"\n";
  const std::u16string crPairCrLf = u"\r" + pair + u"\r\n";
  for (const std::size_t before : {4094u, 4095u, 4096u, 4097u}) {
    SCOPED_TRACE(before);
    const std::u16string line(before, u'a');
    struct Case {
      std::string bytes;
      bool fold;
      std::string text;
    };
    const Case cases[] = {
        {le(line + pairLf), false, std::string(before, 'a') + pairText + "\n"},
        {le(line + u"\r\n"), true, std::string(before, 'a') + "\n"},
        {be(line + crPairCrLf), true, std::string(before, 'a') + "\r" + pairText + "\n"},
        {le(line + crPairCrLf), false, std::string(before, 'a') + "\r" + pairText + "\r\n"},
        {le32(std::u32string(before, U'a') + U"\r\U0001F600\n"), true,
         std::string(before, 'a') + "\r" + pairText + "\n"},
    };
    for (const Case& c : cases) {
      const Reading reading = readAll(c.bytes, c.fold);
      EXPECT_FALSE(reading.undecodable);
      std::string text = joined(reading);
#ifdef _WIN32
      // The ANSI code page holds no U+1F600: each '?' that stands for it is
      // taken for the UTF-8 the test expects.
      const std::size_t pairAt = c.text.find(pairText);
      if (pairAt != std::string::npos) {
        const std::size_t marks = text.find_first_not_of('?', pairAt) - pairAt;
        text.replace(pairAt, marks, pairText);
      }
#endif
      EXPECT_EQ(text, c.text);
    }
  }
  for (const std::size_t before : {4093u, 4094u, 4095u, 4096u}) {
    SCOPED_TRACE(before);
    for (const std::string& character : {std::string("\xE2\x82\xAC"), pairText}) {
      const std::string text = std::string(before, 'a') + character + "\n";
      const Reading reading = readAll(kUtf8Mark + text, false);
      EXPECT_FALSE(reading.undecodable);
#ifndef _WIN32
      EXPECT_EQ(joined(reading), text);
#endif
    }
  }
}

#ifndef _WIN32
// Each bound of each decoder, and of the UTF-8 that POSIX narrows to, by the
// exact text it gives.
TEST(TextDecoder, EveryBoundGivesItsExactText) {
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

TEST(TextDecoder, NarrowTextIsUtf8) {
  const Reading reading = readAll(be(u"\u00E9 \u015D \u76EE \xD83D\xDE00\n"), false);
  EXPECT_EQ(reading.pieces,
            (std::vector<std::string>{"\xC3\xA9 \xC5\x9D \xE7\x9B\xAE \xF0\x9F\x98\x80\n"}));
}
#endif

TEST(TextDecoder, UndecodableTextEndsTheReadingAtItsPiece) {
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
      // A piece that fills the buffer right before it: the next piece is
      // the one that stops there.
      {"UTF-8, right after a full piece",
       kUtf8Mark + "#" + std::string(1022, 'x') + "\xFF",
       {"#" + std::string(1022, 'x'), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, false);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_TRUE(reading.undecodable);
  }
}

// Once a piece that stops at undecodable text has gone out, there is no more.
TEST(TextDecoder, NothingFollowsUndecodableText) {
  for (const std::string& bytes : {le(u"a\n") + "x", kUtf8Mark + "a\xFF\nb\n"}) {
    const std::string path = testing::TempDir() + "zorwol-after-undecodable.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    const ByteOrderMark* mark = findByteOrderMark(bytes.data(), bytes.size());
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(std::fseek(file, static_cast<long>(mark->length), SEEK_SET), 0);
    TextDecoder decoder(file, mark->encoding, false, "", 0);
    char line[kPiece];
    bool undecodable = false;
    int pieces = 0;
    while (decoder.read(line, sizeof line)) {
      ++pieces;
      undecodable = decoder.undecodable();
      ASSERT_LT(pieces, 3);
    }
    EXPECT_TRUE(undecodable);
    EXPECT_FALSE(decoder.read(line, sizeof line));
    EXPECT_FALSE(decoder.failed());
    (void)std::fclose(file);
  }
}

// The bytes that a look-ahead read past the mark come first, and no more of
// them are taken than it can read.
TEST(TextDecoder, TakesTheBytesReadPastTheMark) {
  const std::string path = testing::TempDir() + "zorwol-taken.txt";
  std::ofstream(path, std::ios::binary) << test_files::utf16(u" b\n", true);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  {
    TextDecoder decoder(file, TextEncoding::kUtf16Le, false, "a\0", 2);
    char line[kPiece];
    ASSERT_TRUE(decoder.read(line, sizeof line));
    EXPECT_STREQ(line, "a b\n");
  }
  EXPECT_THROW(TextDecoder(file, TextEncoding::kBytes, false, "abcde", 5), std::length_error);
  (void)std::fclose(file);
}

// A NUL is text like any other: the piece goes on after it.
TEST(TextDecoder, NulIsText) {
  const std::string text("a\0b\n", 4);
  const struct {
    TextEncoding encoding;
    std::string bytes;
  } cases[] = {{TextEncoding::kUtf16Le, test_files::utf16(std::u16string(u"a\0b\n", 4), true)},
               {TextEncoding::kUtf8, text},
               {TextEncoding::kBytes, text}};
  for (const auto& c : cases) {
    const std::string path = testing::TempDir() + "zorwol-nul.txt";
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TextDecoder decoder(file, c.encoding, true, "", 0);
    char line[kPiece];
    std::memset(line, '#', sizeof line);
    ASSERT_TRUE(decoder.read(line, sizeof line));
    EXPECT_EQ(std::string(line, 5), text + '\0');
    EXPECT_FALSE(decoder.read(line, sizeof line));
    (void)std::fclose(file);
  }
}

// A piece goes out once its line feed is read, before a byte more is asked
// for: a writer that has not written the next line yet holds nothing up. A
// read error after it hands out nothing of the piece it broke, in every
// encoding.
TEST(TextDecoder, ServesEachLineAsItArrivesAndFailsOnAReadError) {
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no stream that fails on this platform";
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;  // after the mark
    bool fold;
  };
  const Case cases[] = {
      {"plain", TextEncoding::kBytes, "a b\nc d", false},
      {"plain, folded", TextEncoding::kBytes, "a b\r\nc d", true},
      {"UTF-8", TextEncoding::kUtf8, "a b\nc d", false},
      {"UTF-16LE", TextEncoding::kUtf16Le, test_files::utf16(u"a b\nc d", true), false},
      {"UTF-16BE, folded", TextEncoding::kUtf16Be, test_files::utf16(u"a b\r\nc d\r", false), true},
      {"UTF-32LE", TextEncoding::kUtf32Le, utf32(U"a b\nc d", true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* stream = test_files::failingStream(c.bytes);
    ASSERT_NE(stream, nullptr);
    TextDecoder decoder(stream, c.encoding, c.fold, "", 0);
    char line[kPiece];
    ASSERT_TRUE(decoder.read(line, sizeof line));
    EXPECT_STREQ(line, "a b\n");
    EXPECT_FALSE(decoder.failed());
    EXPECT_FALSE(decoder.read(line, sizeof line));
    EXPECT_TRUE(decoder.failed());
    EXPECT_FALSE(decoder.undecodable());
    (void)std::fclose(stream);
  }
  // A read error inside a character, or between a surrogate pair's units,
  // is no undecodable text.
  const struct {
    TextEncoding encoding;
    std::string bytes;
  } cut[] = {{TextEncoding::kUtf8, "a\n\xE2\x82"},
             {TextEncoding::kUtf16Be, test_files::utf16(u"a\n\xD800", false)}};
  for (const auto& c : cut) {
    std::FILE* stream = test_files::failingStream(c.bytes);
    ASSERT_NE(stream, nullptr);
    TextDecoder decoder(stream, c.encoding, false, "", 0);
    char line[kPiece];
    ASSERT_TRUE(decoder.read(line, sizeof line));
    EXPECT_FALSE(decoder.read(line, sizeof line));
    EXPECT_TRUE(decoder.failed());
    EXPECT_FALSE(decoder.undecodable());
    (void)std::fclose(stream);
  }
}

}  // namespace
