// zorwol: wakes computers over IPv4 with a framed magic packet.

#include "cli/command_line.h"

#ifdef _WIN32
#include <cstdio>
#include <cwchar>
#include <memory>

#include "platform/text.h"

namespace {

class WideNameOpener : public TargetFileOpener {
 public:
  explicit WideNameOpener(const wchar_t* name) : name(name) {}
  std::FILE* open(const char* /*fileName*/) const override { return _wfopen(name, L"r"); }

 private:
  const wchar_t* name;
};

}  // namespace

// Windows holds the command line as UTF-16. The narrow argv that the C
// runtime would make of it best-fits what the ANSI code page lacks (ŝ
// becomes s, and a file or host of another name is used without a word), so
// the arguments are narrowed here instead, '?' standing for what the code
// page lacks, and the target file is opened by its UTF-16 name.
int wmain(int argc, wchar_t* argv[]) {
  const std::size_t count = static_cast<std::size_t>(argc);
  std::size_t size = 0;
  for (int i = 0; i < argc; ++i) size += platform::kNarrowBytesPerUnit * std::wcslen(argv[i]) + 1;
  const std::unique_ptr<char[]> texts(new char[size]);
  const std::unique_ptr<char*[]> narrow(new char*[count + 1]);
  const std::unique_ptr<bool[]> replaced(new bool[count + 1]());
  char* text = texts.get();
  for (int i = 0; i < argc; ++i) {
    narrow[i] = text;
    const std::size_t length =
        platform::toNarrow(argv[i], std::wcslen(argv[i]), text, &replaced[i]);
    // Never an empty or shortened argument in its place.
    if (length == platform::kNarrowFailed) {
      std::printf("ERROR: unable to convert argument %d to the ANSI code page.\n", i);
      return 1;
    }
    text += length;
    *text++ = '\0';
  }
  narrow[argc] = nullptr;
  return runCommandLine(argc, narrow.get(), WideNameOpener(argc == 3 ? argv[2] + 1 : L""),
                        replaced.get());
}
#else
int main(int argc, char* argv[]) { return runCommandLine(argc, argv); }
#endif
