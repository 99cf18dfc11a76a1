// The command line as the starting process wrote it: cut into the program name and the
// arguments for main.
#include "fuzz_input.h"
#include "launcher/java_launcher.h"
#include "platform/native_seam.h"
#include "support/text.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Text text = fuzz::inputText(data, size);
  TextList tokens = splitArguments(text);
  // The tokens are pieces of the text, in order; a quote only ever opens a token, and the
  // quotes around one are gone.
  size_t at = 0;
  for (const Text& token : tokens) {
    KORU_FUZZ_CHECK(token.empty() || token.front() != u'"');
    size_t found = text.find(token, at);
    KORU_FUZZ_CHECK(found != Text::npos);
    at = found + token.size();
  }

  seam::setCommandLine(text);
  JavaLauncher launcher;
  launcher.parseCommandLine();
  TextList trimmedTokens = splitArguments(trimmed(text));
  KORU_FUZZ_CHECK(launcher.invocation.arguments.size() == (trimmedTokens.empty() ? 0 : trimmedTokens.size() - 1));
  return 0;
}
