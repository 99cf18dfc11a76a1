/*
 * Sets the level attribute of a manifest's requestedExecutionLevel element by text search, without
 * parsing the XML; the attribute must sit inside that element's first tag.
 */
#include "pe/execution_level.h"

namespace koru::pack {

bool setExecutionLevel(std::string& manifest, std::string_view level) {
  size_t element = manifest.find("<requestedExecutionLevel");
  if (element == std::string::npos) return false;
  size_t elementEnd = manifest.find('>', element);
  size_t attribute = manifest.find(" level=", element);
  if (attribute == std::string::npos || attribute > elementEnd) return false;
  // 7 is the length of " level=", so `open` indexes the opening quote, and the value between the
  // quotes is replaced.
  size_t open = attribute + 7;
  char quote = manifest[open];
  if (quote != '"' && quote != '\'') return false;
  size_t close = manifest.find(quote, open + 1);
  if (close == std::string::npos || close > elementEnd) return false;
  manifest.replace(open + 1, close - open - 1, level);
  return true;
}

}  // namespace koru::pack
