// The block a second instance shares with the first: whatever another process left in it is
// read by the first instance, and the arguments a second instance writes come back unchanged.
#include <cstring>

#include "fuzz_input.h"
#include "launcher/single_instance.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Any content of the block, as another process may have left it.
  SingleInstanceBlock block;
  std::memset(&block, 0x41, sizeof block);
  std::memcpy(&block, data, size < sizeof block ? size : sizeof block);
  TextList read = readArgumentsFromBlock(block);
  size_t units = 0;
  for (const Text& argument : read) units += argument.size() + 1;
  KORU_FUZZ_CHECK(units <= kArgumentAreaUnits);

  // Arguments from a command line make the round trip when they fit; a zero ends an argument
  // and two end the list, so only arguments without zeros, none of them empty, can; no
  // arguments at all arrive as one empty string.
  fuzz::Fields fields(data, size);
  TextList arguments;
  bool zeroInside = false;
  for (Text argument = fields.next(); !argument.empty() && arguments.size() < 64; argument = fields.next()) {
    zeroInside = zeroInside || argument.find(u'\0') != Text::npos;
    arguments.push_back(argument);
  }
  SingleInstanceBlock written;
  std::memset(&written, 0x41, sizeof written);
  if (writeArgumentsToBlock(arguments, written) && !zeroInside) {
    KORU_FUZZ_CHECK(readArgumentsFromBlock(written) == (arguments.empty() ? TextList{Text()} : arguments));
  }
  return 0;
}
