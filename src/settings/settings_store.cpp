/*
 * Reads settings from three sources. IniSettingsStore loads its ProfileFile once and then rereads
 * the value with a doubling buffer until the count shows it was not cut. SettingsOverlay holds the
 * built-in table parsed from CR LF text and matches names exactly. LayeredSettings asks the
 * overlay first, then lets a non-empty INI value win. Otherwise it appends the INI "+" section's
 * value to the built-in one and traces where the result came from.
 */
#include "settings/settings_store.h"

#include <utility>

#include "platform/launch_trace.h"
#include "settings/section_header.h"

namespace koru {

namespace {

constexpr uint32_t kFirstBufferSize = 256;

// Matching is exact and stops at the first section of the name, so the entries of a later section
// with the same name are never searched.
const OverlaySection* findSection(const std::vector<OverlaySection>& sections, TextView name) {
  for (const OverlaySection& section : sections) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

}  // namespace

IniSettingsStore::IniSettingsStore(Text path) : path_(std::move(path)) {}

void IniSettingsStore::readValue(TextView section, TextView key, Text& value) {
  value = fileValue(section, key);
}

Text IniSettingsStore::fileValue(TextView section, TextView key) {
  // The file is loaded on the first lookup only. Later changes to it are not seen by this object,
  // and a missing file leaves the default ProfileFile.
  if (!loaded_) {
    file_ = ProfileFile::read(path_);
    loaded_ = true;
  }
  // The profile functions' buffer rule: a count of size - 1 means the value may have been cut
  // to fit, so it is asked again with twice the room.
  for (uint32_t size = kFirstBufferSize;; size *= 2) {
    Text value = file_.readString(section, key, size);
    if (value.size() != size - 1) return value;
  }
}

void SettingsOverlay::readValue(TextView section, TextView key, Text& value) {
  const OverlaySection* found = findSection(sections_, section);
  // An unknown section leaves `value` as the caller passed it.
  if (found == nullptr) return;
  for (const OverlayEntry& entry : found->entries) {
    if (entry.key == key) {
      value = entry.value;
      return;
    }
  }
}

void SettingsOverlay::parseSettingsText(TextView text) {
  // The old table is dropped, so each call replaces it rather than adding to it.
  sections_.clear();
  // Only CR LF ends a line; a lone CR or LF stays inside it.
  TextList lines = splitAtSeparator(text, u"\r\n");
  // The byte-order mark is removed from the first line only; on any later line it stays part of
  // the text.
  if (!lines.empty() && !lines.front().empty() && lines.front().front() == u'\xFEFF') {
    lines.front().erase(0, 1);
  }
  OverlaySection* current = nullptr;
  for (const Text& line : lines) {
    if (line.empty()) continue;
    Text sectionName;
    if (readSectionHeader(line, sectionName)) {
      sections_.push_back(OverlaySection{std::move(sectionName), {}});
      // `current` is taken again after each push_back, so growing `sections_` never leaves it
      // pointing at freed storage.
      current = &sections_.back();
      continue;
    }
    // Entries before the first header belong to no section and are dropped.
    if (current == nullptr) continue;
    // The first "=" splits the line, so the value keeps any later one. Lines without "=" are
    // skipped.
    size_t equals = line.find(u'=');
    if (equals == Text::npos) continue;
    current->entries.push_back(OverlayEntry{trimmed(TextView(line).substr(0, equals)),
                                            trimmed(TextView(line).substr(equals + 1))});
  }
}

LayeredSettings::LayeredSettings(Text path) : IniSettingsStore(std::move(path)) {}

void LayeredSettings::readValue(TextView section, TextView key, Text& value) {
  Text result;
  SettingsOverlay::readValue(section, key, result);
  // A source of null marks "nothing found yet"; an empty built-in value counts as not found.
  const char16_t* source = result.empty() ? nullptr : u"built-in";

  Text fromFile;
  IniSettingsStore::readValue(section, key, fromFile);
  // Only a non-empty INI value wins, so "k=" in the file does not hide the built-in value.
  if (!fromFile.empty()) {
    value = std::move(fromFile);
    traceSetting(section, key, value, u"INI");
    return;
  }

  // The append section is looked up in the file alone, with the file's case-insensitive names.
  Text appendSection(section);
  appendSection += u'+';
  Text appended;
  IniSettingsStore::readValue(appendSection, key, appended);
  if (!appended.empty()) {
    // The blank goes in even when nothing came before, so the value then starts with it.
    if (appended.front() != kBlank) result += kBlank;
    result += appended;
    source = source == nullptr ? u"\"+\" section" : u"built-in and \"+\" section";
  }
  value = std::move(result);
  // A result from neither source is not traced, though `value` is still set to the empty result.
  if (source != nullptr) traceSetting(section, key, value, source);
}

void traceSetting(TextView section, TextView key, TextView value, const char16_t* source) {
  trace({u"setting [", section, u"] ", key, u"=", value, u" (from ", source, u")"});
}

void fillBuiltInSettings(LayeredSettings& settings) {
  settings.parseSettingsText(builtInSettingsText());
}

Text readSetting(SettingsStore& store, TextView section, TextView key) {
  Text value;
  store.readValue(section, key, value);
  return value;
}

Text readSetting(LayeredSettings& settings, TextView section, TextView key) {
  // LayeredSettings has two SettingsStore bases, so it is first cast to one of them; the virtual
  // call still reaches LayeredSettings::readValue.
  return readSetting(static_cast<IniSettingsStore&>(settings), section, key);
}

}  // namespace koru
