// The application manifest's requested execution level.
#pragma once

#include <string>
#include <string_view>

namespace koru::pack {

/// The manifest text with the level attribute of its requestedExecutionLevel element set to
/// `level`; false when the manifest has no such element with a quoted level.
bool setExecutionLevel(std::string& manifest, std::string_view level);

}  // namespace koru::pack
