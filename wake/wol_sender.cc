/*
 * Implements WolSender on the platform socket layer. The library member starts the socket library
 * before the constructor body makes the socket. wake checks its inputs cheapest first, builds the
 * packet and sends it sendCount times. Every error prints one line, except a bad hex digit, and
 * throws.
 */
#include "wake/wol_sender.h"

#include <cstdio>
#include <cstring>

#include "wake/errors.h"
#include "wake/wake_packet.h"

namespace {

// Only the length and the dashes are checked here; buildWakePacket checks the hex digits. The
// length is tested first, so reading up to index 14 stays inside the string.
bool hasMacForm(const char* macAddress) {
  if (std::strlen(macAddress) != kMacTextLength) return false;
  for (std::size_t dash = 2; dash < kMacTextLength; dash += 3) {
    if (macAddress[dash] != '-') return false;
  }
  return true;
}

}  // namespace

WolSender::SocketLibrary::SocketLibrary() {
  platform::WsaData data{};
  const int result = platform::WSAStartup(platform::kWinsockVersion22, &data);
  if (result != 0) {
    std::printf("ERROR: windows sockets startup failed (Error %i).\n", result);
    // A member whose constructor throws is never destroyed, so no WSACleanup runs for a start that
    // failed.
    throw SocketError();
  }
}

WolSender::SocketLibrary::~SocketLibrary() {
  // The failure is only printed, because a throw from this destructor would call std::terminate.
  if (platform::WSACleanup() != 0) {
    std::printf("ERROR: socket cleanup failed (Error #%i).\n", platform::WSAGetLastError());
  }
}

WolSender::WolSender(std::int32_t port, std::uint32_t sendCount, std::uint32_t delayMs)
    : port(port), sendCount(sendCount), delayMs(delayMs), sock(platform::kInvalidSocket) {
  sock = platform::socket(platform::kAfInet, platform::kSockDgram, 0);
  if (sock == platform::kInvalidSocket) {
    std::printf("ERROR: unable to create socket (Error #%i).\n", platform::WSAGetLastError());
    // The library member is already built, so it is destroyed on this throw and the library shuts
    // down; ~WolSender does not run.
    throw SocketError();
  }
}

WolSender::~WolSender() { platform::closesocket(sock); }

void WolSender::wake(const char* ipAddress, const char* macAddress, const char* password) {
  if (!hasMacForm(macAddress)) {
    std::printf("ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was '%s'.\n",
                macAddress);
    throw FormatError();
  }
  if (std::strlen(password) > kMaxPasswordLength) {
    std::printf("ERROR: password cannot be longer than 8 characters.\n");
    throw FormatError();
  }
  // Only the low 16 bits survive, so port 65545 sends to 9.
  const auto wirePort = static_cast<std::uint16_t>(port);
  const std::uint32_t address = platform::inet_addr(ipAddress);
  if (address == platform::kInaddrNone) {
    std::printf("ERROR: inet_addr failed for address '%s'.\n", ipAddress);
    throw SocketError();
  }
  unsigned char packet[kWakePacketWithPasswordSize];
  // The packet is built even when sendCount is 0, so a bad hex digit still throws.
  const int length = static_cast<int>(buildWakePacket(macAddress, password, packet));
  if (sendCount == 0) return;

  platform::SockAddrIn destination{};
  destination.family = platform::kAfInet;
  destination.port = platform::htons(wirePort);
  destination.address = address;
  for (std::uint32_t i = 0; i < sendCount; ++i) {
    const int sent = platform::sendto(sock, packet, length, 0, &destination,
                                      static_cast<int>(sizeof destination));
    if (sent == platform::kSocketError) {
      std::printf("ERROR: unable to send packet (Error #%i).\n", platform::WSAGetLastError());
      throw SocketError();
    }
    // A short send is also an error: with a password, length is 130.
    if (sent != length) {
      std::printf("Error: %i bytes of message sent, %i expected.\n", sent, length);
      throw SocketError();
    }
    // The pause follows every datagram, the last one included, so sendCount 3 with delayMs 100
    // takes at least 300 ms.
    platform::Sleep(delayMs);
  }
}
