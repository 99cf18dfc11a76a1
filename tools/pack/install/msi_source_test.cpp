/*
 * Checks the WiX text installerSource writes for escaping, folder and component counts, shortcuts,
 * install scope and icon. It also checks that componentGuid depends on a file's place and scope
 * but not on the version, and which names isWindowsFolderName accepts.
 */
#include "install/msi_source.h"

#include <gtest/gtest.h>

namespace koru::pack {
namespace {

// Overlapping matches count too, since each search restarts one character past the last match.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

InstallerDescription sample() {
  InstallerDescription installer;
  installer.productName = "A & B";
  installer.company = "<C>";
  installer.version = "1.2.3";
  parseGuid("12345678-9ABC-DEF0-1234-56789ABCDEF0", installer.upgradeCode);
  installer.executable = "App.exe";
  // Each pair is {source, name}. Three names share jre64 and two share jre64/bin, so folders must
  // be merged.
  installer.files = {{"../App.exe", "App.exe"}, {"rt/java.dll", "jre64/bin/java.dll"},
                     {"rt/jvm.dll", "jre64/bin/server/jvm.dll"}, {"rt/modules", "jre64/lib/modules"}};
  return installer;
}

TEST(InstallerSource, FoldersShortcutsAndEscapedNames) {
  InstallerDescription installer = sample();
  std::string text = installerSource(installer);
  EXPECT_NE(std::string::npos, text.find("Name=\"A &amp; B\" Language=\"1033\" Version=\"1.2.3\" Manufacturer=\"&lt;C&gt;\""));
  // jre64, bin, server and lib: one element each, however many files they hold.
  EXPECT_EQ(4u, count(text, "<Directory Id=\"d"));
  EXPECT_EQ(4u, count(text, "<Component Id=\"c"));
  // With the defaults (user scope, no desktop shortcut, no icon) only the Start-menu shortcut
  // targets f1.
  EXPECT_EQ(1u, count(text, "Target=\"[#f1]\""));
  EXPECT_EQ(0u, count(text, "DesktopFolder"));
  EXPECT_NE(std::string::npos, text.find("<Directory Id=\"LocalAppDataFolder\">"));
  EXPECT_EQ(0u, count(text, "ARPPRODUCTICON"));

  installer.perMachine = installer.desktopShortcut = true;
  installer.icon = "app.ico";
  text = installerSource(installer);
  // The Start-menu and desktop shortcuts now both target f1.
  EXPECT_EQ(2u, count(text, "Target=\"[#f1]\""));
  EXPECT_NE(std::string::npos, text.find("<Directory Id=\"ProgramFiles64Folder\">"));
  EXPECT_EQ(0u, count(text, "LocalAppDataFolder"));
  EXPECT_EQ(1u, count(text, "<Property Id=\"ARPPRODUCTICON\" Value=\"product.ico\"/>"));
}

TEST(InstallerSource, ComponentGuidsFollowThePlaceNotTheVersion) {
  InstallerDescription installer = sample();
  Guid first = componentGuid(installer, "jre64/bin/java.dll");
  installer.version = "2.0.0";
  // Changing the product code as well must still leave the component GUID unchanged.
  parseGuid("{00000000-0000-0000-0000-000000000001}", installer.productCode);
  EXPECT_EQ(guidText(first), guidText(componentGuid(installer, "jre64/bin/java.dll")));
  EXPECT_NE(guidText(first), guidText(componentGuid(installer, "jre64/bin/jvm.dll")));
  installer.perMachine = true;
  EXPECT_NE(guidText(first), guidText(componentGuid(installer, "jre64/bin/java.dll")));
}

TEST(InstallerSource, WindowsFolderNames) {
  std::string why;
  for (const char* name : {"App", "My App 2", "Ünïcode"}) EXPECT_TRUE(isWindowsFolderName(name, why)) << name;
  // "tab\t" fails on its control character, while "end." and "end " fail on their last character.
  for (const char* name : {"", "a/b", "a\\b", "a:b", "a*", "a?", "a\"b", "a<b", "a|b", "end.", "end ", " start", "tab\t"}) {
    EXPECT_FALSE(isWindowsFolderName(name, why)) << name;
  }
}

}  // namespace
}  // namespace koru::pack
