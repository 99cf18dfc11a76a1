// koru-pack's entry point. The arguments are taken as UTF-8; on Windows they come in as UTF-16.
#include <iostream>
#include <string>
#include <vector>

#include "command/embedded_launchers.h"
#include "command/pack_command.h"
#include "support/text.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv);  // -municode makes it the entry point

int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t is UTF-16 on Windows");
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(koru::toUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  return koru::pack::runPack(args, koru::pack::embeddedLaunchers(), std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return koru::pack::runPack(args, koru::pack::embeddedLaunchers(), std::cout, std::cerr);
}
#endif
