// The target-file loop on any file bytes, through the whole command line with
// the fake socket layer: the output, the exit status and the number of
// datagrams must be what an independent reading of the file predicts, line
// numbers included. A file with a byte-order mark (UTF-8, UTF-16 or UTF-32)
// is predicted from the text it holds, as UTF-8.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command_line.h"
#include "fuzz/capture.h"
#include "platform/sockets_fake.h"

namespace {

struct Prediction {
  std::string output;
  int status = 0;
  std::size_t datagrams = 0;
};

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int continuations = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  out += static_cast<char>((0xFF << (7 - continuations) & 0xFF) | (c >> (6 * continuations)));
  for (int k = continuations - 1; k >= 0; --k) {
    out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
  }
}

// The text of a file that begins with a byte-order mark, as UTF-8, up to the
// first thing that cannot be decoded; `cut` tells whether there is one.
std::string decodeMarked(const std::string& file, bool& cut) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  std::string text;
  cut = false;
  if (file.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    // A sequence is sound when encoding its value again gives its bytes.
    for (std::size_t i = 3; i < file.size();) {
      const unsigned char lead = byte(i);
      const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      char32_t c = length == 1 ? lead : lead & (0x7F >> length);
      for (std::size_t k = 1; k < length && i + k < file.size(); ++k) {
        c = c << 6 | (byte(i + k) & 0x3F);
      }
      std::string again;
      appendUtf8(c, again);
      if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF || file.compare(i, length, again) != 0) {
        cut = true;
        break;
      }
      text += again;
      i += length;
    }
    return text;
  }
  if (file.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0 ||
      file.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0) {
    const bool little32 = byte(0) == 0xFF;
    std::size_t i = 4;
    for (; i + 3 < file.size(); i += 4) {
      const char32_t c =
          little32 ? byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | char32_t{byte(i + 3)} << 24
                   : char32_t{byte(i)} << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3);
      if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) break;
      appendUtf8(c, text);
    }
    cut = i < file.size();
    return text;
  }
  const bool little = byte(0) == 0xFF;
  const auto unit = [&](std::size_t i) -> char32_t {
    return little ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1);
  };
  std::size_t i = 2;
  for (; i + 1 < file.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) break;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= file.size()) break;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) break;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    appendUtf8(c, text);
  }
  cut = i < file.size();
  return text;
}

Prediction predict(const std::string& bytes) {
  std::string file = bytes;
  bool cut = false;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 || bytes.compare(0, 2, "\xFF\xFE") == 0 ||
      bytes.compare(0, 2, "\xFE\xFF") == 0 ||
      bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0) {
    file = decodeMarked(bytes, cut);
  }
  Prediction p;
  std::size_t pos = 0;
  long long line = 0;
  const auto fail = [&](const std::string& cause) {
    p.output = cause + "ERROR: terminated processing line " + std::to_string(line) + "\n";
    p.status = 1;
    return p;
  };
  while (pos < file.size() || cut) {
    // One read: up to and including a line feed, at most 1023 characters.
    std::size_t end = pos;
    bool lineFeed = false;
    while (end < file.size() && end - pos < 1023 && !lineFeed) lineFeed = file[end++] == '\n';
    std::string text = file.substr(pos, end - pos);
    pos = end;
    ++line;
    // The read that reaches text that cannot be decoded fails its line.
    if (cut && end == file.size() && !lineFeed && text.size() < 1023) return fail("");
    text.resize(std::min(text.size(), text.find('\0')));
    while (!text.empty() && std::string("\t\n\r ").find(text.back()) != std::string::npos) {
      text.pop_back();
    }
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    const std::string mac = text.substr(space + 1);
    if (mac.size() != 17) return fail("");
    for (std::size_t dash = 2; dash < 17; dash += 3) {
      if (mac[dash] != '-') {
        return fail("ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was '" + mac +
                    "'.\n");
      }
    }
    // The fake knows one address, and reads up to the first white space.
    if (text.substr(0, text.find_first_of(" \t\n\v\f\r")) != "127.0.0.1") {
      return fail("ERROR: inet_addr failed for address '" + text + "'.\n");
    }
    for (std::size_t i = 0; i < 17; ++i) {
      if (i % 3 != 2 && !isHex(mac[i])) return fail("");
    }
    p.datagrams += 3;
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::FILE* f = std::fopen(scratchFile(), "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();

  platform::fake::reset();
  const std::string fileArg = std::string("@") + scratchFile();
  char program[] = "zorwol";
  char port[] = "9";
  char* argv[] = {program, port, const_cast<char*>(fileArg.c_str()), nullptr};
  int status = -1;
  const Captured captured = capture([&] { status = runCommandLine(3, argv); });

  const Prediction expected = predict(file);
  if (captured.out != expected.output || status != expected.status ||
      platform::fake::datagrams().size() != expected.datagrams || !captured.err.empty()) {
    (void)std::fprintf(stderr, "status %d, expected %d\noutput: %s\nexpected: %s\n", status,
                       expected.status, captured.out.c_str(), expected.output.c_str());
    std::abort();
  }
  return 0;
}
