/*
 * Builds the ordered list of built-in settings entries from the options, the settings file's text
 * and the jar's manifest, plus one note line for each manifest attribute taken over.
 * makeBuiltInEntries starts from a fresh list and lets addMainClass settle "Main Class", then adds
 * the rest. A key that givesSetting finds in the settings file is left out, so the file's own
 * value stands.
 */
#include "command/builtin_entries.h"

namespace koru::pack {

namespace {

constexpr char16_t kRuntimeSection[] = u"Java Runtime Environment";

// A manifest attribute and the setting it becomes.
struct TakenAttribute {
  const char* attribute;
  const char16_t* key;
};

constexpr TakenAttribute kTakenAttributes[] = {
    {"Add-Opens", u"Add Opens"},
    {"Add-Exports", u"Add Exports"},
    {"Enable-Native-Access", u"Enable Native Access"},
};

// Rejects the empty name and any byte up to and including space, such as a blank, a tab or a zero.
// The unsigned cast lets UTF-8 bytes of 0x80 and above through, so non-ASCII class names pass.
bool isClassName(const std::string& name) {
  for (char unit : name) {
    if (static_cast<unsigned char>(unit) <= ' ') return false;
  }
  return !name.empty();
}

std::string noteFor(const std::string& attribute, TextView key, const std::string& value) {
  return toUtf8(key) + "=" + value + " (from the jar's manifest, " + attribute + ")";
}

bool addMainClass(const PackOptions& options, TextView fileSettings, const JarManifest& manifest,
                  std::vector<SettingsEntry>& entries, std::vector<std::string>& notes, std::string& error) {
  // --main wins outright: it is added without looking at the settings file or the manifest, and no
  // note is printed for it.
  if (!options.mainClass.empty()) {
    entries.push_back({kRuntimeSection, u"Main Class", fromUtf8(options.mainClass)});
    return true;
  }
  // The settings file's own Main Class stands, so nothing is added and nothing is noted.
  if (givesSetting(fileSettings, kRuntimeSection, u"Main Class")) return true;
  std::string mainClass;
  if (!manifest.attribute("Main-Class", mainClass) || mainClass.empty()) {
    return refuse(error,
                  "no main class given: the jar's manifest has no Main-Class, and neither --main nor \"Main Class\" "
                  "in --settings names one");
  }
  // This check also refuses a zero byte, so Main-Class needs no separate zero check like the taken
  // attributes below.
  if (!isClassName(mainClass)) {
    return refuse(error, "the jar's manifest names Main-Class " + mainClass +
                             ", which is not a class name (it holds a blank or a control character)");
  }
  entries.push_back({kRuntimeSection, u"Main Class", fromUtf8(mainClass)});
  notes.push_back(noteFor("Main-Class", u"Main Class", mainClass));
  return true;
}

}  // namespace

bool makeBuiltInEntries(const PackOptions& options, TextView fileSettings, const JarManifest& manifest,
                        std::vector<SettingsEntry>& entries, std::vector<std::string>& notes, std::string& error) {
  // Assigning the whole list drops anything the caller passed in and puts Embedded Jar first.
  entries = {{u"Application", u"Embedded Jar", u"Yes"}};
  notes.clear();
  if (!addMainClass(options, fileSettings, manifest, entries, notes, error)) return false;
  if (!options.noStartupCache && !givesSetting(fileSettings, kRuntimeSection, u"Startup Cache")) {
    entries.push_back({kRuntimeSection, u"Startup Cache", u"auto"});
  }
  for (const TakenAttribute& taken : kTakenAttributes) {
    std::string value;
    // An absent or empty attribute is skipped without a note or an error.
    if (!manifest.attribute(taken.attribute, value) || value.empty()) continue;
    if (givesSetting(fileSettings, kRuntimeSection, taken.key)) continue;
    // The launcher reads its built-in settings up to the first zero.
    if (value.find('\0') != std::string::npos) {
      return refuse(error, std::string("the jar's manifest holds a zero byte in ") + taken.attribute);
    }
    entries.push_back({kRuntimeSection, taken.key, fromUtf8(value)});
    notes.push_back(noteFor(taken.attribute, taken.key, value));
  }
  if (!options.productName.empty()) {
    entries.push_back({u"Product Information", u"Product Name", fromUtf8(options.productName)});
  }
  return true;
}

}  // namespace koru::pack
