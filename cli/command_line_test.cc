/*
 * Exercises convertPort's atoi-style reading, trimTrailingWhitespace's narrow set of cut
 * characters, and runCommandLine end to end against a fake socket layer that records its calls and
 * datagrams. The fake's records are shared by every test, so each runCommandLine test starts from
 * fake::reset, and a case that scripts a failure installs its script only after that reset. Output
 * is checked by capturing standard output around each call, since every message goes there through
 * printf.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cli/test_files.h"
#include "platform/sockets_fake.h"

namespace {

namespace fake = platform::fake;

// Worked cases for the wrap: 2147483648 is 2^31 as an unsigned value and wraps to INT32_MIN, and
// -2147483648 gives 0u minus 2^31, the same bit pattern. "- 9" and "+-9" give 0 because after one
// sign the next character is no digit.
TEST(ConvertPort, ReadsAsAtoiWithWrapAround) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"9", 9},
      {"+9", 9},
      {"-9", -9},
      {" \t\n\v\f\r9", 9},
      {"9abc", 9},
      {"9 10", 9},
      {"abc", 0},
      {"", 0},
      {"- 9", 0},
      {"+-9", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967305", 9},  // 2^32 + 9
      {"-4294967305", -9},
      {"99999999999999999999", 1661992959},  // 10^20 mod 2^32, less one
      {"0009", 9},
  };
  // One test runs every case, so the trace names the text of the one that fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(convertPort(c.text), c.value);
  }
}

// Form feed and vertical tab are white space to isspace but stay here: in "a\v \n" the LF and
// space are cut, then \v stops the loop.
TEST(TrimTrailingWhitespace, CutsOnlyTabLineFeedCarriageReturnAndSpace) {
  struct Case {
    const char* line;
    const char* trimmed;
  };
  const Case cases[] = {
      {"a b\n", "a b"},     {"a b\r\n", "a b"}, {"a b \t\r\n \t", "a b"},
      {" \t\r\n", ""},      {"", ""},           {"  a", "  a"},
      {"a\f", "a\f"},       {"a\v \n", "a\v"},  {"\f \f\n", "\f \f"},
      {"a\n b\n", "a\n b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // trimTrailingWhitespace writes in place, so each literal is copied into a writable buffer
    // large enough for the longest case and its NUL.
    char line[32];
    std::strcpy(line, c.line);
    trimTrailingWhitespace(line);
    EXPECT_STREQ(line, c.trimmed);
  }
}

struct Result {
  int status;
  std::string output;
};

// Builds an argv ending in a null pointer, as main gets it. argc is passed apart so that a test
// can give 0 with an empty vector. const_cast only fits the char* parameter.
Result run(std::vector<const char*> args, int argc) {
  std::vector<char*> argv;
  std::transform(args.begin(), args.end(), std::back_inserter(argv),
                 [](const char* arg) { return const_cast<char*>(arg); });
  argv.push_back(nullptr);
  // Capture begins before the call so that every printf of the run is caught; GetCapturedStdout
  // ends it.
  testing::internal::CaptureStdout();
  const int status = runCommandLine(argc, argv.data());
  return {status, testing::internal::GetCapturedStdout()};
}

Result run(const std::vector<const char*>& args) {
  return run(args, static_cast<int>(args.size()));
}

// With an empty program name, %s prints nothing, leaving two spaces after each "Usage:".
const char kUsageWithoutName[] =
    "Usage:  <port> <ip> <mac> [<password>]\n"
    "   or\n"
    "Usage:  <port> -l <ip1> <mac1> ; <ip2> <mac2> ; <ip3> <mac3> ...\n"
    "   or\n"
    "Usage:  <port> @<file>\n"
    "   where file contains lines formatted as <ip> <mac>\n";

class CommandLineTest : public testing::Test {
 protected:
  // Clears what the fake recorded and any script a previous test installed.
  void SetUp() override { fake::reset(); }
};

// argc 0 and a null argv[0] with argc 1 both fall into the usage branch; with argc 2 the switch is
// matched in either case, so "-V" prints the version with an empty name.
TEST_F(CommandLineTest, MissingProgramNamePrintsAnEmptyName) {
  EXPECT_EQ(run({}, 0).output, kUsageWithoutName);
  EXPECT_EQ(run({nullptr}).output, kUsageWithoutName);
  const Result version = run({nullptr, "-V"});
  EXPECT_EQ(version.output, "'' version " ZORWOL_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(fake::events().empty());  // the socket library is never started
}

// The blank line in the file has no space and is skipped. Each mode builds one sender for all its
// targets, so startup, socket and cleanup each appear once, and 2 targets times kSendCount 3 make
// 6 datagrams.
TEST_F(CommandLineTest, OneSenderServesTheWholeMode) {
  const std::string targets = testing::TempDir() + "zorwol-two-targets.txt";
  std::ofstream(targets) << "127.0.0.1 00-0D-56-AC-E4-7C\n\n127.0.0.1 01-23-45-67-89-AB\n";
  const std::string fileArg = "@" + targets;
  const std::vector<std::vector<const char*>> runs = {
      {"z", "9", fileArg.c_str()},
      {"z", "9", "-l", "127.0.0.1", "00-0D-56-AC-E4-7C", ";", "127.0.0.1", "01-23-45-67-89-AB"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[2]);
    fake::reset();
    EXPECT_EQ(run(args).status, 0);
    const std::vector<std::string>& events = fake::events();
    // ASSERT, since front() and back() below need a non-empty list.
    ASSERT_EQ(std::count(events.begin(), events.end(), "WSAStartup(0x0202)"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "socket(2, 2, 0)"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "WSACleanup()"), 1);
    EXPECT_EQ(events.front(), "WSAStartup(0x0202)");
    EXPECT_EQ(events.back(), "WSACleanup()");
    EXPECT_EQ(fake::datagrams().size(), 6u);
  }
}

// What only a scripted socket layer can make happen.
TEST_F(CommandLineTest, FailureOutputComesInOrder) {
  struct Case {
    const char* name;
    fake::Script script;
    std::vector<const char*> args;
    int status;
    const char* output;
  };
  // Each script makes one call fail, and the expected messages echo its code.
  fake::Script startupFails;
  startupFails.startupResult = 10091;
  fake::Script cleanupFails;
  cleanupFails.cleanupError = 10093;
  const std::string targets = testing::TempDir() + "zorwol-targets.txt";
  std::ofstream(targets) << "127.0.0.1 00-0D-56-AC-E4-7C\n127.0.0.1 00-0D\n";
  const std::string fileArg = "@" + targets;
  const std::string good = testing::TempDir() + "zorwol-good.txt";
  std::ofstream(good) << "127.0.0.1 00-0D-56-AC-E4-7C\n";
  const std::string goodArg = "@" + good;
  // Where wake throws, the sender is destroyed during unwinding, so its cleanup message comes
  // before the closing line. An unopened file returns 1 without throwing, so only the cleanup
  // message follows it.
  const Case cases[] = {
      {"startup fails",
       startupFails,
       {"z", "9", "127.0.0.1", "00-0D-56-AC-E4-7C"},
       1,
       "ERROR: windows sockets startup failed (Error 10091).\n"
       "terminated prior to completion of operation\n"},
      {"cleanup fails after a success",
       cleanupFails,
       {"z", "9", "127.0.0.1", "00-0D-56-AC-E4-7C"},
       0,
       "ERROR: socket cleanup failed (Error #10093).\n"},
      {"cleanup fails after a refusal",
       cleanupFails,
       {"z", "9", "-l", "127.0.0.1", "bad"},
       1,
       "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was 'bad'.\n"
       "ERROR: socket cleanup failed (Error #10093).\n"
       "terminated prior to completion of operation\n"},
      {"cleanup fails after a silent refusal",
       cleanupFails,
       {"z", "9", "127.0.0.1", "00-0D-56-AC-E4-7G", "pw"},
       1,
       "ERROR: socket cleanup failed (Error #10093).\n"
       "terminated prior to completion of operation\n"},
      // The sender comes first: the file is never opened when it fails.
      {"startup fails before the file is opened",
       startupFails,
       {"z", "9", "@missing"},
       1,
       "ERROR: windows sockets startup failed (Error 10091).\n"
       "terminated prior to completion of operation\n"},
      {"cleanup fails after the file",
       cleanupFails,
       {"z", "9", goodArg.c_str()},
       0,
       "ERROR: socket cleanup failed (Error #10093).\n"},
      {"cleanup fails after an unopened file",
       cleanupFails,
       {"z", "9", "@missing"},
       1,
       "unable to open file 'missing'\n"
       "ERROR: socket cleanup failed (Error #10093).\n"},
      {"cleanup fails after a failing line",
       cleanupFails,
       {"z", "9", fileArg.c_str()},
       1,
       "ERROR: terminated processing line 2\n"
       "ERROR: socket cleanup failed (Error #10093).\n"},
  };
  // Reset first, then install the script, so each case sees only its own failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    fake::script() = c.script;
    const Result result = run(c.args);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, c.status);
  }
}

// On Windows a character of an argument that the ANSI code page cannot hold
// becomes '?'. In a password it would reach the receiver as a password nobody
// typed: it is refused before anything is sent. Elsewhere it stays '?'.
TEST_F(CommandLineTest, PasswordThatCouldNotBeHeldIsRefused) {
  // argc 5 without -l is the password form; wakeOne refuses before any sender is built.
  const char* password[] = {"z", "9", "127.0.0.1", "00-0D-56-AC-E4-7C", "??????", nullptr};
  const bool passwordReplaced[] = {false, false, false, false, true};
  testing::internal::CaptureStdout();
  EXPECT_EQ(runCommandLine(5, const_cast<char**>(password), TargetFileOpener(), passwordReplaced),
            1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: password cannot hold characters outside the ANSI code page.\n"
            "terminated prior to completion of operation\n");
  EXPECT_TRUE(fake::events().empty());  // the socket library is never started

  // In a list the fifth argument is a MAC, whose '?' its own check refuses.
  const char* list[] = {"z", "9", "-l", "127.0.0.1", "00-0D-56-AC-E4-7C", nullptr};
  fake::reset();
  testing::internal::CaptureStdout();
  // In list mode the replaced flags are never read, so the one target is woken: kSendCount 3
  // datagrams.
  EXPECT_EQ(runCommandLine(5, const_cast<char**>(list), TargetFileOpener(), passwordReplaced), 0);
  // The output is not checked, but the capture must still be ended.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(fake::datagrams().size(), 3u);
}

// Serves the file of the @ form from a stream that fails after its bytes.
class FailingOpener : public TargetFileOpener {
 public:
  // The name is ignored: the @ argument only selects the file form.
  explicit FailingOpener(std::string bytes) : bytes(std::move(bytes)) {}
  std::FILE* open(const char* /*fileName*/) const override {
    return test_files::failingStream(bytes);
  }

 private:
  std::string bytes;
};

// A read error gives one message and status, whatever the file's encoding:
// the whole lines before it are served, the broken one is not a line.
TEST_F(CommandLineTest, ReadErrorIsReportedAlikeInEveryEncoding) {
  // Without a stream that can fail there is no read error to make.
  if (!test_files::kCanFailStreams) GTEST_SKIP() << "no stream that fails on this platform";
  // Plain, UTF-8-marked and UTF-16BE text; in each the second line is cut off by the read error,
  // so only the first target is woken and no line number is printed, since nothing throws.
  const std::string cases[] = {
      "127.0.0.1 00-0D-56-AC-E4-7C\n127.0.0.1 00-0D",
      test_files::kUtf8Mark + "127.0.0.1 00-0D-56-AC-E4-7C\n127.0.0.1 00-0D",
      test_files::be(u"127.0.0.1 00-0D-56-AC-E4-7C\n127.0.0.1 00-0D"),
  };
  for (const std::string& bytes : cases) {
    // The first two bytes differ between the three forms and name the case.
    SCOPED_TRACE(bytes.substr(0, 2));
    fake::reset();
    const char* args[] = {"z", "9", "@targets", nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(runCommandLine(3, const_cast<char**>(args), FailingOpener(bytes)), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: unable to read file 'targets'\n");
    EXPECT_EQ(fake::datagrams().size(), 3u);
  }
}

}  // namespace
