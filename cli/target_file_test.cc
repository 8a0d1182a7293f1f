#include "cli/target_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/test_files.h"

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

using test_files::be32;
using test_files::kUtf8Mark;
using test_files::le;

// The reader hands a file to the decoder by its mark, and keeps the bytes of
// one that has none; the decoder's own cases are in its test.
TEST(TargetFileReader, ReadsAPlainFileAsItStandsAndAMarkedOneDecoded) {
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
      {"UTF-8, CR LF folded", kUtf8Mark + "a\r\n", true, {"a\n"}},
      {"UTF-32BE", be32(U"a b\nc\n"), false, {"a b\n", "c\n"}},
      // UTF-16LE's mark, and text that is not UTF-32LE's rest of it.
      {"UTF-16LE, text after the first two bytes", le(u"ab\n"), false, {"ab\n"}},
      {"UTF-16LE, folded, text after the first two bytes", le(u"\r\nb"), true, {"\n", "b"}},
      // The two bytes after UTF-16LE's mark, when the first is a NUL: both
      // are the first character's, U+0100.
      {"UTF-16LE, a first character whose low byte is 00",
       le(u"\u0100\u4E00 b\n"),
       false,
       {platform::kTextModeTranslates ? "?? b\n" : "\xC4\x80\xE4\xB8\x80 b\n"}},
      // A plain file folded as the C runtime's text mode reads it.
      {"plain, folded", "a b\r\n\r\nc\r", true, {"a b\n", "\n", "c\r"}},
      {"plain, folded, a lone CR stays", "a\rb\r\r\n", true, {"a\rb\r\n"}},
      {"plain, folded, Ctrl-Z ends the file",
       "a\n\x1A"
       "b\n",
       true,
       {"a\n"}},
      {"plain, folded, a CR before Ctrl-Z stays", "a\r\x1A", true, {"a\r"}},
      {"plain, folded, a mark's first byte then CR LF", "\xEF\r\nx\n", true, {"\xEF\n", "x\n"}},
      {"plain, folded, a mark's first byte then Ctrl-Z", "\xFF\x1A\n", true, {"\xFF"}},
      {"plain, folded, a CR after a mark's first byte", "\xFE\r\r\n", true, {"\xFE\r\n"}},
      {"plain, Ctrl-Z is text without folding", "a\x1A\n", false, {"a\x1A\n"}},
      // Folded, a line of 1022 and its CR LF fit one piece, as on Windows.
      {"plain, folded, CR LF at a piece's end",
       std::string(1022, 'a') + "\r\nb",
       true,
       {std::string(1022, 'a') + "\n", "b"}},
      {"plain, a long line in pieces",
       std::string(1500, 'a'),
       false,
       {std::string(1023, 'a'), std::string(477, 'a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading reading = readAll(c.bytes, c.fold);
    EXPECT_EQ(reading.pieces, c.pieces);
    EXPECT_FALSE(reading.undecodable);
  }
}

// A line longer than a block (4096 units) goes on across blocks in the same
// pieces, in every form: the piece that spans two blocks fills the buffer and
// no more, a run of ASCII that starts after other characters stops at the
// block's bound, and characters outside that run count towards it.
TEST(TargetFileReader, LinesLongerThanABlockKeepTheirPieces) {
  // pieces(LINE): the pieces of LINE and its line feed, then of "b\n".
  const auto pieces = [](const std::string& line) {
    std::vector<std::string> expected;
    std::size_t at = 0;
    for (; line.size() + 1 - at > kLineBufferSize - 1; at += kLineBufferSize - 1) {
      expected.push_back(line.substr(at, kLineBufferSize - 1));
    }
    expected.push_back(line.substr(at) + "\n");
    expected.emplace_back("b\n");
    return expected;
  };
  std::string runs;
  for (int i = 0; i < 5; ++i) runs += std::string(3000, 'a') + "\t";
  const std::string lines[] = {std::string(10000, 'a'), std::string(30000, '\t'),
                               std::string(4, '\t') + std::string(10000, 'a'),
                               "x" + std::string(5000, '\t') + std::string(5000, 'a'), runs};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 6));
    std::u16string units(line.begin(), line.end());
    const std::string lf = line + "\nb\n";
    const std::string crlf = line + "\r\nb\r\n";
    const struct {
      const char* name;
      std::string bytes;
      bool fold;
    } forms[] = {
        {"plain", lf, false},
        {"plain, folded", crlf, true},
        {"UTF-8", kUtf8Mark + lf, false},
        {"UTF-8, folded", kUtf8Mark + crlf, true},
        {"UTF-16LE", le(units + u"\nb\n"), false},
        {"UTF-32BE, folded", be32(std::u32string(line.begin(), line.end()) + U"\r\nb\r\n"), true},
    };
    for (const auto& form : forms) {
      SCOPED_TRACE(form.name);
      EXPECT_EQ(readAll(form.bytes, form.fold).pieces, pieces(line));
    }
  }
}

// The longest mark begins with two NULs: a plain file that begins so keeps
// them, and the bytes after them.
TEST(TargetFileReader, PlainFileThatBeginsLikeUtf32BeKeepsItsBytes) {
  const std::string path = testing::TempDir() + "zorwol-nuls.txt";
  std::ofstream(path, std::ios::binary) << std::string("\0\0\xFE\nx y\n\0\0\xFE", 11);
  for (const bool fold : {false, true}) {
    SCOPED_TRACE(fold);
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    TargetFileReader reader(file, fold);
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
}

// Every file is read from the one stream it was opened as, in whatever
// pieces its writer hands out, a pipe's included: a mark split across them,
// text after a pause. Nothing past a complete mark is asked for before the
// first line is: a writer that pauses after the mark holds nothing up.
TEST(TargetFileReader, ReadsTheStreamItIsGivenAsItsWriterWritesIt) {
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no scripted stream on this platform";
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    bool fold;
    int readsForTheMark;  // the reads that the look-ahead needs
  };
  const std::string utf16 = le(u"a b\r\n");
  const Case cases[] = {
      {"UTF-8, then the text", {kUtf8Mark, "a b\r\n"}, true, 1},
      {"UTF-8, split", {"\xEF", "\xBB", "\xBF", "a b\r\n"}, true, 3},
      {"UTF-16BE, then the text",
       {test_files::kUtf16BeMark, test_files::utf16(u"a b\r\n", false)},
       true,
       1},
      {"UTF-16LE, split in the middle",
       {utf16.substr(0, 1), utf16.substr(1, 2), utf16.substr(3)},
       false,
       2},
      {"UTF-32BE, one byte at a time",
       {"", std::string(1, '\0'), std::string(1, '\0'), "\xFE", "\xFF", be32(U"a b\r\n").substr(4)},
       true,
       4},
      {"plain", {"a", " b\r\n"}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    std::FILE* file = test_files::scriptedStream(c.chunks, false, &reads);
    ASSERT_NE(file, nullptr);
    TargetFileReader reader(file, c.fold);
    EXPECT_EQ(reads, c.readsForTheMark);
    char line[kLineBufferSize];
    ASSERT_TRUE(reader.read(line));
    EXPECT_STREQ(line, c.fold ? "a b\n" : "a b\r\n");
    EXPECT_FALSE(reader.read(line));
    EXPECT_FALSE(reader.failed());
    (void)std::fclose(file);
  }
}

// A read error ends a plain and a decoded file alike: the lines before it
// are read, nothing of the one it broke, and the reading fails.
TEST(TargetFileReader, ReadErrorEndsEveryFileAlike) {
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no stream that fails on this platform";
  const std::string lines = "127.0.0.1 00-0D-56-AC-E4-7C\n127.0";
  const std::string cases[] = {lines, kUtf8Mark + lines, le(u"127.0.0.1 00-0D-56-AC-E4-7C\n127.0")};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 2));
    for (const bool fold : {false, true}) {
      SCOPED_TRACE(fold);
      std::FILE* file = test_files::failingStream(bytes);
      ASSERT_NE(file, nullptr);
      TargetFileReader reader(file, fold);
      char line[kLineBufferSize];
      ASSERT_TRUE(reader.read(line));
      EXPECT_STREQ(line, "127.0.0.1 00-0D-56-AC-E4-7C\n");
      EXPECT_FALSE(reader.read(line));
      EXPECT_TRUE(reader.failed());
      EXPECT_FALSE(reader.undecodable());
      (void)std::fclose(file);
    }
  }
}

// A read error in a line longer than a block hands out nothing of the piece
// that it broke, though part of it was read before.
TEST(TargetFileReader, ReadErrorInALongLineEndsItsPiece) {
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no stream that fails on this platform";
  const std::string text(5000, 'a');
  for (const std::string& bytes : {text, kUtf8Mark + text, le(std::u16string(5000, u'a'))}) {
    for (const bool fold : {false, true}) {
      SCOPED_TRACE(bytes.size() + (fold ? 1 : 0));
      std::FILE* file = test_files::failingStream(bytes);
      ASSERT_NE(file, nullptr);
      TargetFileReader reader(file, fold);
      char line[kLineBufferSize];
      for (int piece = 0; piece < 4; ++piece) {
        ASSERT_TRUE(reader.read(line));
        EXPECT_EQ(std::string(line), std::string(kLineBufferSize - 1, 'a'));
      }
      EXPECT_FALSE(reader.read(line));
      EXPECT_TRUE(reader.failed());
      (void)std::fclose(file);
    }
  }
}

// A read error right after the bytes read to look for a mark: they are no
// line of their own.
TEST(TargetFileReader, ReadErrorAfterTheLookAheadHandsOutNothing) {
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no stream that fails on this platform";
  for (const std::string& bytes : {std::string("\xEF\xBB"), std::string("\xFF"),
                                   std::string("\0\0\xFE", 3), std::string("\xEF\xBB\xBF")}) {
    for (const bool fold : {false, true}) {
      SCOPED_TRACE(bytes.size() + (fold ? 10 : 0));
      std::FILE* file = test_files::failingStream(bytes);
      ASSERT_NE(file, nullptr);
      TargetFileReader reader(file, fold);
      char line[kLineBufferSize];
      EXPECT_FALSE(reader.read(line));
      EXPECT_TRUE(reader.failed());
      (void)std::fclose(file);
    }
  }
}

}  // namespace
