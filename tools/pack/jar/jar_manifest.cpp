/*
 * Parses the main section of a jar manifest into name and value pairs and looks one up by name.
 * readJarManifest finds META-INF/MANIFEST.MF through ZipArchive::find, so the name's case may
 * differ, reads it capped at kLongestManifest and passes the bytes to parse. parse splits the text
 * into lines, joins continuation lines onto the pending header, and stores each header split at
 * its first colon.
 */
#include "jar/jar_manifest.h"

namespace koru::pack {

namespace {

constexpr char kManifestName[] = "META-INF/MANIFEST.MF";

// The lines of a text, each without its end (CR LF, LF or CR).
std::vector<std::string_view> lines(std::string_view text) {
  // A text that ends with a line end yields no empty last line, because the loop stops once start
  // reaches the size.
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    // For "a\r\nb", find stops at 1 (the CR), the pair moves end to 2, and start becomes 3; a lone
    // CR or LF advances by one.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return out;
}

std::string_view trimmedBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The length counts from the first to the last kept character, both included.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void JarManifest::parse(std::string_view text) {
  attributes_.clear();
  std::string header;  // the attribute line with its continuations
  // The header is split at its first colon, so "X: Main-Class: a.B" gives the name X; a header
  // with no colon, or with nothing before it, is dropped.
  auto takeHeader = [&]() {
    size_t colon = header.find(':');
    if (colon != std::string::npos && colon > 0) {
      attributes_.emplace_back(std::string(trimmedBlanks(std::string_view(header).substr(0, colon))),
                               std::string(trimmedBlanks(std::string_view(header).substr(colon + 1))));
    }
    header.clear();
  };
  for (std::string_view line : lines(text)) {
    if (line.empty()) break;
    if (line[0] == ' ') {
      // Only one leading blank is dropped, so "  x/y" appends " x/y".
      header.append(line.substr(1));
      continue;
    }
    takeHeader();
    header.assign(line);
  }
  // Flushes the last header, since the text need not end with an empty line.
  takeHeader();
}

bool JarManifest::attribute(std::string_view name, std::string& value) const {
  bool found = false;
  for (const auto& [attributeName, attributeValue] : attributes_) {
    // The loop goes on after a match, so the last of two same-named attributes wins.
    if (sameIgnoringAsciiCase(attributeName, name)) {
      value = attributeValue;
      found = true;
    }
  }
  return found;
}

bool readJarManifest(const ZipArchive& jar, JarManifest& manifest, bool& found, std::string& error) {
  manifest = JarManifest();
  const ZipEntry* entry = jar.find(kManifestName);
  found = entry != nullptr;
  // A missing manifest is no failure: true with found set to false.
  if (!found) return true;
  Bytes content;
  std::string why;
  if (!jar.readEntry(*entry, kLongestManifest, content, why)) return refuse(error, "has a manifest that " + why);
  manifest.parse(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  return true;
}

}  // namespace koru::pack
