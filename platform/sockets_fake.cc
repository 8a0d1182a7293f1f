/*
 * Answers every socket call from one process-wide State, so tests run without a network: the
 * script chooses each result, and each call other than htons, inet_addr and WSAGetLastError
 * appends one text event. sendto also keeps its full arguments as a Datagram. The record grows
 * across calls until reset swaps in a fresh State, which restores the default script and clears
 * the events, datagrams and last error together.
 */
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sockets.h"
#include "platform/sockets_fake.h"

namespace platform {
namespace fake {
namespace {

// lastError changes only when a scripted failure sets it, and it holds until the next failure or
// reset.
struct State {
  Script script;
  std::vector<std::string> events;
  std::vector<Datagram> datagrams;
  int lastError = 0;
};

// A function-local static is built on first use, so calls made from any translation unit find it
// ready.
State& state() {
  static State instance;
  return instance;
}

void record(const std::string& event) { state().events.push_back(event); }

// The error number a scripted failure leaves for WSAGetLastError.
void fail(const std::string& event, int error) {
  state().lastError = error;
  record(event + " fails " + std::to_string(error));
}

// "0x%04x" pads to four digits, so kWinsockVersion22 is written as "0x0202".
std::string hex(unsigned value) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

}  // namespace

void reset() { state() = State{}; }
Script& script() { return state().script; }
const std::vector<std::string>& events() { return state().events; }
const std::vector<Datagram>& datagrams() { return state().datagrams; }

}  // namespace fake

using fake::record;
using fake::state;

// Whatever the script says, the requested version is reported back as the granted one; a failure
// leaves lastError untouched, because the result itself is the error number.
int WSAStartup(std::uint16_t versionRequested, WsaData* data) {
  const std::string event = "WSAStartup(" + fake::hex(versionRequested) + ")";
  if (data != nullptr) *data = WsaData{versionRequested};
  const int result = state().script.startupResult;
  record(result == 0 ? event : event + " fails " + std::to_string(result));
  return result;
}

// Starts are not counted, so every call succeeds unless cleanupError is set.
int WSACleanup() {
  if (state().script.cleanupError == 0) {
    record("WSACleanup()");
    return 0;
  }
  fake::fail("WSACleanup()", state().script.cleanupError);
  return kSocketError;
}

int WSAGetLastError() { return state().lastError; }

Socket socket(int family, int type, int protocol) {
  const std::string event = "socket(" + std::to_string(family) + ", " + std::to_string(type) +
                            ", " + std::to_string(protocol) + ")";
  if (state().script.socketError == 0) {
    record(event);
    return fake::kSocket;
  }
  fake::fail(event, state().script.socketError);
  return kInvalidSocket;
}

int sendto(Socket sock, const unsigned char* data, int length, int flags, const SockAddrIn* to,
           int toLength) {
  auto& sent = state().datagrams;
  sent.push_back(fake::Datagram{{data, data + length}, flags, *to, toLength});
  const auto& results = state().script.sendResults;
  // The datagram is pushed first, so sent.size() is this call's 1-based index: with sendResults
  // {3, 2}, the first call returns 3 and the second returns 2, recording " sends 2". From the
  // third call on, the full length is returned.
  const int result = sent.size() <= results.size() ? results[sent.size() - 1] : length;
  const std::string event = "sendto(" + std::to_string(sock) + ", " + std::to_string(length) + ")";
  if (result == kSocketError) {
    fake::fail(event, state().script.sendError);
  } else {
    record(result == length ? event : event + " sends " + std::to_string(result));
  }
  return result;
}

int closesocket(Socket sock) {
  record("closesocket(" + std::to_string(sock) + ")");
  return 0;
}

// A byte swap, so a test can tell the converted port from the raw one.
std::uint16_t htons(std::uint16_t hostValue) {
  // It swaps the bytes on any host, so 0x1234 becomes 0x3412.
  return static_cast<std::uint16_t>((hostValue << 8) | (hostValue >> 8));
}

std::uint32_t inet_addr(const char* text) {
  // Like the real one, it reads only up to the first white space.
  const std::string address(text, std::strcspn(text, " \t\n\v\f\r"));
  const auto& known = state().script.addresses;
  const auto found = known.find(address);
  return found == known.end() ? kInaddrNone : found->second;
}

// It returns at once and only records the time it was asked for.
void Sleep(std::uint32_t milliseconds) { record("Sleep(" + std::to_string(milliseconds) + ")"); }

}  // namespace platform
