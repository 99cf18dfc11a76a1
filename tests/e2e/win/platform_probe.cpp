// platform_probe.exe: holds the seam's Win32 side against the contract table of
// src/platform/platform_contract_cases_test.h, which the native unit test holds against the
// stand-in.
//
// Usage: platform_probe.exe FOLDER
// FOLDER is an empty scratch folder. The probe writes the table's files below it and its
// registry keys (below Software\KoruContract of both roots, in both views), runs every row,
// and removes the keys again. Each differing row is one line on standard output; the exit
// status is 0 when none differs, 1 otherwise, 2 when the fixture cannot be written.
#include "support/win/windows.h"

#include <cstdio>
#include <string>

#include "platform/platform_contract_cases_test.h"
#include "support/win/wide.h"
#include "tool_support.h"

namespace koru::contract {

Text environmentEntry(TextView name) {
  Text found;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; entry != nullptr && *entry != 0; entry += wcslen(entry) + 1) {
    Text text = ToText(entry);
    size_t equals = text.find(u'=', 1);
    if (equals != Text::npos && equalsIgnoreCase(TextView(text).substr(0, equals), name)) {
      found = text;
      break;
    }
  }
  FreeEnvironmentStringsW(block);
  return found;
}

}  // namespace koru::contract

namespace {

using koru::printable;
using koru::Text;
using namespace koru::contract;

HKEY rootKey(koru::RegistryRoot root) {
  return root == koru::RegistryRoot::currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

REGSAM view(bool in32BitView) { return in32BitView ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

// Removes Software\KoruContract from both roots and views (left over from an earlier run, or
// written by this one).
void removeKeys() {
  for (koru::RegistryRoot root : {koru::RegistryRoot::localMachine, koru::RegistryRoot::currentUser}) {
    for (bool in32BitView : {false, true}) {
      HKEY software = nullptr;
      if (RegOpenKeyExW(rootKey(root), L"Software", 0, KEY_ALL_ACCESS | view(in32BitView), &software) !=
          ERROR_SUCCESS) {
        continue;
      }
      Text name = Text(kRegistryKey).substr(Text(kRegistryKey).find(u'\\') + 1);
      RegDeleteTreeW(software, koru::W(name));
      RegCloseKey(software);
    }
  }
}

bool writeFixture(const Text& root) {
  for (const ContractFile& file : contractFiles()) {
    Text path = root + file.path;
    if (file.folder) {
      if (!CreateDirectoryW(koru::W(path), nullptr)) return false;
      continue;
    }
    Text folder = path.substr(0, path.rfind(u'\\'));
    CreateDirectoryW(koru::W(folder), nullptr);  // already there for the later files
    if (!koru::e2e::writeFile(koru::W(path), file.bytes)) return false;
  }
  for (const ContractValue& value : contractRegistry()) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(rootKey(value.root), koru::W(value.key), 0, nullptr, 0,
                        KEY_ALL_ACCESS | view(value.in32BitView), nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    LONG set = ERROR_SUCCESS;
    if (value.type != ValueType::none) {
      set = RegSetValueExW(key, koru::W(value.name), 0, static_cast<DWORD>(value.type),
                           reinterpret_cast<const BYTE*>(value.data.data()),
                           static_cast<DWORD>(value.data.size() * sizeof(char16_t)));
    }
    RegCloseKey(key);
    if (set != ERROR_SUCCESS) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: platform_probe.exe FOLDER\n");
    return 2;
  }
  Text root = koru::ToText(argv[1]);
  if (root.empty() || root.back() != u'\\') root += u'\\';
  removeKeys();
  if (!writeFixture(root)) {
    std::printf("FAIL cannot write the fixture below %s (error %lu)\n", printable(root).c_str(),
                GetLastError());
    removeKeys();
    return 2;
  }
  int rows = 0;
  int failures = 0;
  for (const ContractCase& c : contractCases()) {
    Text actual = c.call(root);
    ++rows;
    if (actual == c.expected) continue;
    ++failures;
    std::printf("FAIL %s\n  expected %s\n  actual   %s\n", c.name, printable(c.expected).c_str(),
                printable(actual).c_str());
  }
  removeKeys();
  for (koru::RegistryRoot keyRoot : {koru::RegistryRoot::localMachine, koru::RegistryRoot::currentUser}) {
    for (bool in32BitView : {false, true}) {
      Text left;
      if (koru::readRegistryText(Text(kRegistryKey) + u"\\Both", u"Home", in32BitView, left, keyRoot) ||
          koru::readRegistryText(Text(kRegistryKey) + u"\\User64", u"Home", in32BitView, left, keyRoot)) {
        std::printf("FAIL the keys below %s stay behind\n", printable(kRegistryKey).c_str());
        ++failures;
      }
    }
  }
  std::printf("%d rows, %d differences\n", rows, failures);
  return failures == 0 ? 0 : 1;
}
