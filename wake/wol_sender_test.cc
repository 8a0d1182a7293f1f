/*
 * Tests the sender against a scripted fake socket layer. Each test checks four things: the calls
 * made and their order, the datagrams sent, what is printed to stdout, and which exception
 * escapes. SetUp clears the fake, and a test may script failures through fake::script() before
 * running a sender inside run(). Expected call sequences are built from shared start, send and
 * finish fragments with concat. The refusal table fixes the order of checks: MAC form before
 * password, password before address, and address before MAC digits.
 */
#include "wake/wol_sender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/sockets_fake.h"
#include "wake/errors.h"
#include "wake/wake_packet.h"

namespace {

// Checked at compile time, so making the sender copyable breaks the build rather than a test.
static_assert(!std::is_copy_constructible_v<WolSender> && !std::is_copy_assignable_v<WolSender>,
              "a sender owns its socket");

namespace fake = platform::fake;
using Events = std::vector<std::string>;

// A well-formed, hyphen-separated MAC that serves as the valid default; the refusal messages quote
// the same text as the required form.
const char kMac[] = "00-0D-56-AC-E4-7C";

struct Outcome {
  std::string output;
  std::string thrown;  // "SocketError", "FormatError" or ""
};

// Only SocketError and FormatError are caught; any other exception escapes and fails the test. The
// captured text is read after the body whether or not it threw, so messages printed before a throw
// are kept.
Outcome run(const std::function<void()>& body) {
  Outcome outcome;
  testing::internal::CaptureStdout();
  try {
    body();
  } catch (const SocketError&) {
    outcome.thrown = "SocketError";
  } catch (const FormatError&) {
    outcome.thrown = "FormatError";
  }
  outcome.output = testing::internal::GetCapturedStdout();
  return outcome;
}

// One sender's whole life: construction, one wake, destruction.
Outcome wakeOnce(const char* ip, const char* mac, const char* password, std::int32_t port = 9,
                 std::uint32_t sendCount = 3) {
  // The sender dies inside the lambda, so its close and cleanup events, and any cleanup message,
  // fall inside the capture even when wake throws; the last constructor argument shows up as
  // Sleep(10) after each datagram.
  return run([&] {
    WolSender sender(port, sendCount, 10);
    sender.wake(ip, mac, password);
  });
}

// What a run can be seen to do: see platform/sockets_fake.h.
const Events kStart = {"WSAStartup(0x0202)", "socket(2, 2, 0)"};
// Handle 7 is the socket the fake hands out, as the start fragment's socket call and every sendto
// show.
const Events kFinish = {"closesocket(7)", "WSACleanup()"};

Events concat(std::initializer_list<Events> parts) {
  Events all;
  for (const Events& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// With an empty password the packet is 122 bytes. The passwords used here, of two and eight
// characters, both give 130.
const Events kThreeSends = {"sendto(7, 122)", "Sleep(10)",      "sendto(7, 122)",
                            "Sleep(10)",      "sendto(7, 122)", "Sleep(10)"};

class WolSenderTest : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(WolSenderTest, SendsThreeIdenticalDatagramsWithAPauseAfterEach) {
  const Outcome outcome = wakeOnce("127.0.0.1", kMac, "");
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.thrown, "");
  EXPECT_EQ(fake::events(), concat({kStart, kThreeSends, kFinish}));

  // The buffer is sized for the larger password-carrying packet. buildWakePacket returns the
  // length it used, so the expected payload is that same builder's output.
  unsigned char packet[kWakePacketWithPasswordSize];
  const std::size_t length = buildWakePacket(kMac, "", packet);
  ASSERT_EQ(fake::datagrams().size(), 3u);
  for (const fake::Datagram& d : fake::datagrams()) {
    EXPECT_EQ(d.payload, std::vector<unsigned char>(packet, packet + length));
    EXPECT_EQ(d.flags, 0);
    EXPECT_EQ(d.to.family, platform::kAfInet);
    EXPECT_EQ(d.to.port, 0x0900);  // the fake's htons swaps bytes
    EXPECT_EQ(d.to.address, fake::kLoopback);
    EXPECT_EQ(d.toLength, 16);
  }
}

TEST_F(WolSenderTest, OneSenderServesManyTargetsOnOneSocket) {
  // The second target resolves only through this script entry; the check on the second datagram
  // confirms it went to that value.
  fake::script().addresses["127.0.0.2"] = 0x0200007F;
  run([] {
    WolSender sender(9, 1, 10);
    sender.wake("127.0.0.1", kMac, "");
    sender.wake("127.0.0.2", "01-02-03-04-05-06", "pw");
  });
  // Startup, socket, close and cleanup each happen once around both wakes, and with sendCount 1
  // each wake sends a single datagram.
  EXPECT_EQ(
      fake::events(),
      concat({kStart, {"sendto(7, 122)", "Sleep(10)", "sendto(7, 130)", "Sleep(10)"}, kFinish}));
  ASSERT_EQ(fake::datagrams().size(), 2u);
  EXPECT_EQ(fake::datagrams()[1].to.address, 0x0200007Fu);
}

TEST_F(WolSenderTest, OnlyTheLowSixteenBitsOfThePortAreUsed) {
  struct Case {
    std::int32_t port;
    std::uint16_t wire;
  };
  // Worked cases: 65536+9 keeps its low bits 9; -1 is all ones, giving 65535; -65536+7 gives 7;
  // INT32_MIN has zero low bits, giving 0.
  const Case cases[] = {{9, 9},          {65536 + 9, 9}, {-1, 65535},
                        {-65536 + 7, 7}, {INT32_MIN, 0}, {INT32_MAX, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    fake::reset();
    wakeOnce("127.0.0.1", kMac, "", c.port, 1);
    ASSERT_EQ(fake::datagrams().size(), 1u);
    // The fake's htons swaps the bytes.
    EXPECT_EQ(fake::datagrams()[0].to.port, static_cast<std::uint16_t>(c.wire << 8 | c.wire >> 8));
  }
}

TEST_F(WolSenderTest, PasswordLengths) {
  EXPECT_EQ(wakeOnce("127.0.0.1", kMac, "12345678").output, "");
  ASSERT_EQ(fake::datagrams().size(), 3u);
  EXPECT_EQ(fake::datagrams()[0].payload.size(), 130u);

  fake::reset();
  // Nine characters is one past the limit. No datagram appears because the password is refused
  // before the first sendto.
  const Outcome tooLong = wakeOnce("127.0.0.1", kMac, "123456789");
  EXPECT_EQ(tooLong.output, "ERROR: password cannot be longer than 8 characters.\n");
  EXPECT_EQ(tooLong.thrown, "FormatError");
  EXPECT_TRUE(fake::datagrams().empty());
}

TEST_F(WolSenderTest, SendCountZeroValidatesAndBuildsButSendsNothing) {
  // With sendCount 0 there is neither a sendto nor a Sleep, yet the packet is still built and
  // checked.
  EXPECT_EQ(wakeOnce("127.0.0.1", kMac, "", 9, 0).thrown, "");
  EXPECT_EQ(fake::events(), concat({kStart, kFinish}));
  // The digits are still tested.
  fake::reset();
  // G is not a hex digit, so the wake throws even though nothing would have been sent.
  EXPECT_EQ(wakeOnce("127.0.0.1", "00-0D-56-AC-E4-7G", "", 9, 0).thrown, "FormatError");
}

// Every failure of a wake: the message, the exception, and how far it got.
struct Refusal {
  const char* name;
  const char* ip;
  const char* mac;
  const char* password;
  const char* output;
  const char* thrown;
  // Every row leaves this empty, so every refusal happens between the socket's creation and its
  // close, before any send.
  Events events;  // between the start and the finish
};

// Lets gtest name the failing row instead of dumping the struct's bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class WolSenderRefusal : public WolSenderTest, public testing::WithParamInterface<Refusal> {};

TEST_P(WolSenderRefusal, PrintsAndThrowsBeforeSending) {
  const Refusal& r = GetParam();
  const Outcome outcome = wakeOnce(r.ip, r.mac, r.password);
  EXPECT_EQ(outcome.output, r.output);
  EXPECT_EQ(outcome.thrown, r.thrown);
  EXPECT_EQ(fake::events(), concat({kStart, r.events, kFinish}));
}

const char kColonsMessage[] =
    "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was '00:0D:56:AC:E4:7C'.\n";

// Each row's name becomes the test's suffix, so names must be unique identifiers. The all-ones
// address is refused because inet_addr returns the same value for it as for a failure. A bad hex
// digit throws without printing anything.
INSTANTIATE_TEST_SUITE_P(
    Table, WolSenderRefusal,
    testing::Values(
        Refusal{"Colons", "127.0.0.1", "00:0D:56:AC:E4:7C", "", kColonsMessage, "FormatError", {}},
        Refusal{"MacFormBeforePassword",
                "127.0.0.1",
                "00:0D:56:AC:E4:7C",
                "123456789",
                kColonsMessage,
                "FormatError",
                {}},
        Refusal{"MacTooShort",
                "127.0.0.1",
                "00-0D-56-AC-E4-7",
                "",
                "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was "
                "'00-0D-56-AC-E4-7'.\n",
                "FormatError",
                {}},
        Refusal{"MacTooLong",
                "127.0.0.1",
                "00-0D-56-AC-E4-7C-",
                "",
                "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was "
                "'00-0D-56-AC-E4-7C-'.\n",
                "FormatError",
                {}},
        Refusal{"EmptyMac",
                "127.0.0.1",
                "",
                "",
                "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was ''.\n",
                "FormatError",
                {}},
        Refusal{"PasswordBeforeAddress",
                "nowhere",
                kMac,
                "123456789",
                "ERROR: password cannot be longer than 8 characters.\n",
                "FormatError",
                {}},
        Refusal{"BadAddress",
                "127.0.0.300",
                kMac,
                "",
                "ERROR: inet_addr failed for address '127.0.0.300'.\n",
                "SocketError",
                {}},
        Refusal{"AllOnesAddress",
                "255.255.255.255",
                kMac,
                "",
                "ERROR: inet_addr failed for address '255.255.255.255'.\n",
                "SocketError",
                {}},
        Refusal{"AddressBeforeDigits",
                "127.0.0.300",
                "00-0D-56-AC-E4-7G",
                "",
                "ERROR: inet_addr failed for address '127.0.0.300'.\n",
                "SocketError",
                {}},
        Refusal{"BadDigitIsSilent", "127.0.0.1", "00-0D-56-AC-E4-7G", "", "", "FormatError", {}}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(WolSenderTest, StartupFailureIsPrintedAndNothingIsCleanedUp) {
  // When startup fails, only that call is recorded: no socket and no WSACleanup. The message
  // writes the code without the '#' that the other messages use.
  fake::script().startupResult = 10091;
  const Outcome outcome = wakeOnce("127.0.0.1", kMac, "");
  EXPECT_EQ(outcome.output, "ERROR: windows sockets startup failed (Error 10091).\n");
  EXPECT_EQ(outcome.thrown, "SocketError");
  EXPECT_EQ(fake::events(), Events{"WSAStartup(0x0202) fails 10091"});
}

TEST_F(WolSenderTest, SocketFailureIsPrintedAndTheStartedLibraryShutDown) {
  // When socket creation fails, the library that did start is still shut down, and no closesocket
  // is recorded.
  fake::script().socketError = 10047;
  Outcome outcome = wakeOnce("127.0.0.1", kMac, "");
  EXPECT_EQ(outcome.output, "ERROR: unable to create socket (Error #10047).\n");
  EXPECT_EQ(outcome.thrown, "SocketError");
  EXPECT_EQ(fake::events(),
            (Events{"WSAStartup(0x0202)", "socket(2, 2, 0) fails 10047", "WSACleanup()"}));

  // A shutdown that fails then says so after the cause.
  fake::reset();
  fake::script().socketError = 10047;
  // Both failures print in order of occurrence, and the exception is still the SocketError from
  // the socket call.
  fake::script().cleanupError = 10093;
  outcome = wakeOnce("127.0.0.1", kMac, "");
  EXPECT_EQ(outcome.output,
            "ERROR: unable to create socket (Error #10047).\n"
            "ERROR: socket cleanup failed (Error #10093).\n");
  EXPECT_EQ(outcome.thrown, "SocketError");
}

TEST_F(WolSenderTest, SendFailures) {
  struct Case {
    std::vector<int> results;
    const char* output;
    Events sends;
  };
  // Each entry in results scripts one sendto call. -1 fails with the scripted sendError, and any
  // other value is the byte count sent. A short count also throws SocketError, under an "Error:"
  // prefix, and no Sleep follows the failing call.
  const Case cases[] = {
      {{-1}, "ERROR: unable to send packet (Error #10013).\n", {"sendto(7, 122) fails 10013"}},
      {{50}, "Error: 50 bytes of message sent, 122 expected.\n", {"sendto(7, 122) sends 50"}},
      {{0}, "Error: 0 bytes of message sent, 122 expected.\n", {"sendto(7, 122) sends 0"}},
      // Earlier repetitions stay sent; there is no retry.
      {{122, 122, -1},
       "ERROR: unable to send packet (Error #10013).\n",
       {"sendto(7, 122)", "Sleep(10)", "sendto(7, 122)", "Sleep(10)",
        "sendto(7, 122) fails 10013"}},
      {{122, 121},
       "Error: 121 bytes of message sent, 122 expected.\n",
       {"sendto(7, 122)", "Sleep(10)", "sendto(7, 122) sends 121"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    fake::reset();
    fake::script().sendResults = c.results;
    fake::script().sendError = 10013;
    const Outcome outcome = wakeOnce("127.0.0.1", kMac, "");
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.thrown, "SocketError");
    EXPECT_EQ(fake::events(), concat({kStart, c.sends, kFinish}));
  }
}

// After a successful wake, a cleanup failure is only printed; closesocket still comes first.
TEST_F(WolSenderTest, CleanupFailureIsPrintedAndNotThrown) {
  fake::script().cleanupError = 10093;
  const Outcome outcome = wakeOnce("127.0.0.1", kMac, "");
  EXPECT_EQ(outcome.output, "ERROR: socket cleanup failed (Error #10093).\n");
  EXPECT_EQ(outcome.thrown, "");
  EXPECT_EQ(fake::events(),
            concat({kStart, kThreeSends, {"closesocket(7)", "WSACleanup() fails 10093"}}));
}

// The "bad" MAC fails the form check. The destructor's cleanup failure is printed after that
// message during unwinding, and the FormatError still escapes rather than being replaced.
TEST_F(WolSenderTest, CleanupFailureFollowsTheCauseDuringUnwinding) {
  fake::script().cleanupError = 10093;
  const Outcome outcome = wakeOnce("127.0.0.1", "bad", "");
  EXPECT_EQ(outcome.output,
            "ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was 'bad'.\n"
            "ERROR: socket cleanup failed (Error #10093).\n");
  EXPECT_EQ(outcome.thrown, "FormatError");
}

}  // namespace
