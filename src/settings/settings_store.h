// Settings sources: one INI file, the built-in settings table, and the layered lookup that
// joins them with the INI file's "+" append sections.
#pragma once

#include "settings/profile_file.h"
#include "support/text.h"

namespace koru {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  /// Reads one value; what an absent value leaves in `value` is the source's own rule.
  virtual void readValue(TextView section, TextView key, Text& value) = 0;
};

/// One INI file, looked up by the rules of the profile functions (names match without regard to
/// case). The file is read once, at the first lookup, and answers every later lookup of this
/// object from memory; a store lives for one settings reader, so the next reader sees the file
/// as it is then.
class IniSettingsStore : public SettingsStore {
 public:
  explicit IniSettingsStore(Text path);
  /// The value, or empty for an absent key, section or file; long values are read in full.
  void readValue(TextView section, TextView key, Text& value) override;

  /// The value in the INI file alone, as readValue of this class answers it, also when this
  /// object is part of a LayeredSettings.
  Text fileValue(TextView section, TextView key);

 private:
  Text path_;
  ProfileFile file_;
  bool loaded_ = false;
};

struct OverlayEntry {
  Text key;
  Text value;
};

struct OverlaySection {
  Text name;
  std::vector<OverlayEntry> entries;
};

/// The built-in settings table: ordered sections and entries, exact matching, first match wins.
class SettingsOverlay : public SettingsStore {
 public:
  /// Found: `value` becomes the entry's value; not found: `value` is left unchanged.
  void readValue(TextView section, TextView key, Text& value) override;
  /// Replaces the table with the content of a settings text (CR LF lines, [section], key=value).
  void parseSettingsText(TextView text);
  const std::vector<OverlaySection>& sections() const { return sections_; }

 private:
  std::vector<OverlaySection> sections_;
};

/// Built-in table, then the INI value (which wins and ends the lookup), else the "+" append
/// section's value added after one blank.
class LayeredSettings : public IniSettingsStore, public SettingsOverlay {
 public:
  explicit LayeredSettings(Text path);
  void readValue(TextView section, TextView key, Text& value) override;
};

/// The trace line of a setting that has a value: where it came from ("INI", "built-in", ...).
void traceSetting(TextView section, TextView key, TextView value, const char16_t* source);

/// The settings text the launcher carries inside itself (the resource named in
/// builtin_settings_resource.h); empty when it carries none.
Text builtInSettingsText();

/// The settings text held in the bytes of that resource: UTF-16LE units up to the first zero
/// unit or the end; an odd last byte is ignored.
Text decodeBuiltInSettingsText(const uint8_t* data, size_t size);

/// Fills the built-in table of `settings` from builtInSettingsText; each reader builds its own
/// LayeredSettings, fills it once and discards it.
void fillBuiltInSettings(LayeredSettings& settings);

/// Reads one value starting from an empty text.
Text readSetting(SettingsStore& store, TextView section, TextView key);
/// The same through the layered lookup (either base of LayeredSettings would do).
Text readSetting(LayeredSettings& settings, TextView section, TextView key);

}  // namespace koru
