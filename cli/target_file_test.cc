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

// Opens the binary stream of a marked file as the test gives it.
class StreamOpener : public TargetFileOpener {
 public:
  explicit StreamOpener(std::FILE* stream) : stream(stream) {}
  std::FILE* open(const char* /*fileName*/, bool /*binary*/) const override { return stream; }

 private:
  std::FILE* stream;
};

// Where the binary stream cannot be opened, or does not begin with the mark
// that the first one did (the file was replaced in between), nothing is read
// and the reading fails.
TEST(TargetFileReader, BinaryStreamMustBeginWithTheSameMark) {
  const std::string path = testing::TempDir() + "zorwol-same-mark.txt";
  const std::string other = testing::TempDir() + "zorwol-other-mark.txt";
  std::ofstream(path, std::ios::binary) << le(u"a b\n");
  struct Case {
    const char* name;
    std::string otherBytes;  // empty: the stream cannot be opened
  };
  const Case cases[] = {
      {"cannot be opened", ""},
      {"another mark", be32(U"a b\n")},
      {"no mark", "a b\n"},
      {"shorter than the mark", "\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* second = nullptr;
    if (!c.otherBytes.empty()) {
      std::ofstream(other, std::ios::binary) << c.otherBytes;
      second = std::fopen(other.c_str(), "rb");
      ASSERT_NE(second, nullptr);
    }
    std::FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    {
      const StreamOpener opener(second);
      TargetFileReader reader(file, opener, path.c_str(), true);
      char line[kLineBufferSize];
      EXPECT_FALSE(reader.read(line));
      EXPECT_TRUE(reader.failed());
    }  // the reader closes the stream it opened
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
    std::FILE* file = test_files::failingStream(bytes);
    ASSERT_NE(file, nullptr);
    TargetFileReader reader(file, TargetFileOpener(), "failing", false);
    char line[kLineBufferSize];
    ASSERT_TRUE(reader.read(line));
    EXPECT_STREQ(line, "127.0.0.1 00-0D-56-AC-E4-7C\n");
    EXPECT_FALSE(reader.read(line));
    EXPECT_TRUE(reader.failed());
    EXPECT_FALSE(reader.undecodable());
    (void)std::fclose(file);
  }
}

}  // namespace
