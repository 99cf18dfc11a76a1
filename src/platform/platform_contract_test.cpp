// The seam's contract table against the native stand-in. The same rows run under Wine against
// the Win32 functions (tests/e2e/win/platform_probe.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/native_seam.h"
#include "platform/platform_contract_cases_test.h"
#include "platform/scratch_folder_test.h"

extern char** environ;

namespace koru::contract {

// Returns the whole "name=value" entry of the first variable whose name matches in any case, or
// empty text when none does.
Text environmentEntry(TextView name) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    Text text = fromUtf8(*entry);
    // The search for '=' starts at the second unit, so a name that itself begins with '=' is not
    // cut there.
    size_t equals = text.find(u'=', 1);
    if (equals != Text::npos && equalsIgnoreCase(TextView(text).substr(0, equals), name)) return text;
  }
  return Text();
}

namespace {

class PlatformContract : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    for (const ContractFile& file : contractFiles()) {
      if (file.folder) {
        scratch.makeFolder(file.path);
      } else {
        scratch.write(file.path, file.bytes);
      }
    }
    // Clearing first leaves only the table's rows in the registry.
    seam::clearRegistry();
    for (const ContractValue& value : contractRegistry()) {
      // A row of type none passes an empty name, so its key is added with no value.
      seam::addRegistryKey(value.root, value.key, value.in32BitView,
                           value.type == ValueType::none ? TextView() : TextView(value.name),
                           value.data);
    }
  }

  void TearDown() override {
    seam::clearRegistry();
    // The rows' variables all start with KoruContract.
    for (bool found = true; found;) {
      // Each pass restarts the scan after one unsetenv, since removal changes environ
      // mid-iteration; a clean pass or failed unsetenv ends the loop.
      found = false;
      for (char** entry = environ; *entry != nullptr && !found; ++entry) {
        if (strncasecmp(*entry, "KoruContract", 12) != 0) continue;
        std::string name(*entry, std::strchr(*entry, '=') - *entry);
        found = unsetenv(name.c_str()) == 0;
      }
    }
  }

  ScratchFolder scratch{"contract"};
};

TEST_F(PlatformContract, EveryRowOfTheTable) {
  for (const ContractCase& c : contractCases()) {
    Text actual = c.call(scratch.root());
    // EXPECT rather than ASSERT keeps checking the remaining rows after a mismatch.
    EXPECT_TRUE(actual == c.expected) << c.name << "\n  expected " << printable(c.expected)
                                      << "\n  actual   " << printable(actual);
  }
}

}  // namespace
}  // namespace koru::contract
