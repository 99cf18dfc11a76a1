// Koru's own version: the one place for the launcher's version resource and its launch trace.
// Read by the resource compiler too, so it holds nothing but macros.
#pragma once

#define KORU_VERSION_MAJOR 1
#define KORU_VERSION_MINOR 0
#define KORU_VERSION_PATCH 0
#define KORU_VERSION_TEXT "1.0.0"
