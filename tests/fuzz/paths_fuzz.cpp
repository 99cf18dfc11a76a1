// Path texts from the settings and the system (executable path, "JRE Path", class path pieces,
// the paired product): cut, joined and split into components.
#include "fuzz_input.h"
#include "support/paths.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text path = fields.next();
  int cuts = static_cast<int>(fields.nextNumber() % 8);

  Text folder = folderWithSeparator(path);
  Text name = afterLastBackslash(path);
  // The folder with its separator and the name make the path again.
  KORU_FUZZ_CHECK(folder + name == path);
  KORU_FUZZ_CHECK(name.find(u'\\') == Text::npos);
  Text without = folderWithoutSeparator(path);
  KORU_FUZZ_CHECK(folder.empty() ? without == path : without + u"\\" == folder);
  KORU_FUZZ_CHECK(endsWith(withTrailingBackslash(path), u"\\"));

  Text stripped = stripPathComponents(path, cuts);
  KORU_FUZZ_CHECK(startsWith(path, stripped));

  TextList components = splitPathComponents(path);
  size_t units = 0;
  for (const Text& component : components) units += component.size();
  KORU_FUZZ_CHECK(units <= path.size());
  isAbsolutePath(path);
  return 0;
}
