// zorwol: wakes computers over IPv4 with a framed magic packet.

#include "cli/command_line.h"

#ifdef _WIN32
#include <cstdio>
#include <string>
#include <vector>

#include "platform/text.h"

// Windows holds the command line as UTF-16. The narrow argv that the C
// runtime would make of it best-fits what the ANSI code page lacks (ŝ
// becomes s, and a file or host of another name is used without a word), so
// the arguments are narrowed here instead, and the target file is opened by
// its UTF-16 name.
int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) texts.push_back(platform::narrowArgument(argv[i]));
  std::vector<char*> narrow;
  for (std::string& text : texts) narrow.push_back(text.data());
  narrow.push_back(nullptr);
  return runCommandLine(argc, narrow.data(),
                        [argv](const char* /*fileName*/) { return _wfopen(argv[2] + 1, L"r"); });
}
#else
int main(int argc, char* argv[]) { return runCommandLine(argc, argv); }
#endif
