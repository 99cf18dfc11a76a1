/*
 * Tests the runtime check and StagedRuntime against folders that TestFolder builds on disk. Each
 * fake runtime holds only enough of a PE header for its machine field to be read. One helper
 * therefore makes an x64 runtime that is accepted and, given another machine value, runtimes that
 * the check must refuse by name. The staging tests either stage then commit or stage then drop,
 * and compare folder listings before and after, so a leftover temporary folder or a stray file
 * shows up.
 */
#include "install/runtime_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_folder.h"

namespace koru::pack {
namespace {

namespace fs = std::filesystem;

// "MZ" plus 58 zeros reaches offset 60, whose four bytes hold 0x40 low byte first, that is 64,
// exactly where "PE\0\0" begins; the machine field follows at 68, low byte first.
std::string peHeader(uint16_t machine) {
  std::string data = "MZ" + std::string(58, '\0') + std::string("\x40\0\0\0", 4) + std::string("PE\0\0", 4);
  data += static_cast<char>(machine & 0xFF);
  data += static_cast<char>(machine >> 8);
  return data + std::string(32, '\0');
}

void makeRuntime(const TestFolder& folder, const std::string& name, uint16_t machine = 0x8664) {
  folder.write(name + "/bin/server/jvm.dll", peHeader(machine));
  folder.write(name + "/bin/java.dll", peHeader(machine));
  folder.write(name + "/lib/modules", name);
}

TEST(WindowsRuntime, NamesWhatIsWrong) {
  TestFolder folder;
  makeRuntime(folder, "x64");
  makeRuntime(folder, "x86", 0x014C);
  makeRuntime(folder, "odd", 0x1234);
  std::string error;
  EXPECT_TRUE(checkWindowsRuntime(folder / "x64", error)) << error;
  EXPECT_FALSE(checkWindowsRuntime(folder / "x86", error));
  EXPECT_NE(std::string::npos, error.find("bin/server/jvm.dll is made for 32-bit x86, not x64")) << error;
  EXPECT_FALSE(checkWindowsRuntime(folder / "odd", error));
  EXPECT_NE(std::string::npos, error.find("made for an unknown machine (0x1234)")) << error;
}

TEST(StagedRuntime, ReplacesAnEarlierRuntimeWhole) {
  TestFolder folder;
  makeRuntime(folder, "new");
  makeRuntime(folder, "app/jre64");
  // The new runtime lacks this file, so the listing comparison after commit proves the old folder
  // was replaced, not merged into.
  folder.write("app/jre64/lib/only-in-old", "old");
  StagedRuntime staged;
  std::string error;
  ASSERT_TRUE(staged.stage(folder / "new", folder / "app/jre64", error)) << error;
  std::vector<std::string> staging = folder.names("app");
  ASSERT_EQ(2u, staging.size());
  EXPECT_EQ("jre64", staging[0]);
  // rfind from position 0 only matches at the start, so this checks that the second name begins
  // with the staging prefix.
  EXPECT_EQ(0u, staging[1].rfind("jre64.koru-pack-", 0)) << staging[1];
  ASSERT_TRUE(staged.commit(error)) << error;
  EXPECT_EQ(folder.names("new", true), folder.names("app/jre64", true));
  EXPECT_EQ(std::vector<std::string>{"jre64"}, folder.names("app"));
}

TEST(StagedRuntime, UncommittedCopyIsRemovedAndTheOldOneKept) {
  TestFolder folder;
  makeRuntime(folder, "new");
  makeRuntime(folder, "app/jre64");
  std::vector<std::string> before = folder.names("app", true);
  {
    StagedRuntime staged;
    std::string error;
    ASSERT_TRUE(staged.stage(folder / "new", folder / "app/jre64", error)) << error;
  }
  EXPECT_EQ(before, folder.names("app", true));
}

TEST(StagedRuntime, FailedCopyLeavesNothing) {
  TestFolder folder;
  makeRuntime(folder, "broken");
  // A dangling link: stage follows links, so this entry has nothing to copy and must make the
  // whole stage fail.
  fs::create_symlink("nowhere", folder / "broken/lib/gone");
  fs::create_directory(folder / "app");
  StagedRuntime staged;
  std::string error;
  EXPECT_FALSE(staged.stage(folder / "broken", folder / "app/jre64", error));
  EXPECT_NE(std::string::npos, error.find("broken/lib/gone: it is a symbolic link to nothing")) << error;
  EXPECT_TRUE(folder.names("app", true).empty());
}

}  // namespace
}  // namespace koru::pack
