// Checks that a file is a zip archive (a jar) that can be appended to an executable as it is:
// its offsets count from its own first byte, which holds its first entry.
#pragma once

#include <string>

#include "bytes.h"

namespace koru::pack {

/// Whether `file` is such an archive. A Java runtime finds an archive at the end of another
/// file from its end record, then takes the central directory to lie right before that record
/// and the archive to start the directory's offset before it; it accepts what it finds when the
/// central directory and the first entry are where the archive says. The same is checked here.
/// A zip64 end record is refused: its locator names the record's place from the archive's start,
/// which the runtime takes as a place in the whole file.
/// On failure, says why in `error`.
bool checkJar(const Bytes& file, std::string& error);

}  // namespace koru::pack
