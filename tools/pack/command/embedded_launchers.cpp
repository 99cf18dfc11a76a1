/*
 * Embeds the console and GUI launcher files in this program's read-only data with the assembler's
 * .incbin. Each file is marked by a start symbol and an end symbol. Each call copies the bytes
 * between those symbols into a Launchers value.
 */
#include "command/embedded_launchers.h"

// The build names the two files; the assembler copies them into read-only data.
#if !defined(KORU_PACK_CONSOLE_LAUNCHER) || !defined(KORU_PACK_GUI_LAUNCHER)
#error "the build must name the launchers to embed"
#endif

#ifdef _WIN32
#define KORU_PACK_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#else
#define KORU_PACK_READ_ONLY_SECTION ".section .rodata\n"
#endif

// Each file is aligned to 16 bytes and placed between global start and end labels. The closing
// .text switches the assembler back, so the compiler's following code is not placed in the
// read-only section.
asm(KORU_PACK_READ_ONLY_SECTION
    ".balign 16\n"
    ".globl koru_pack_console_launcher\n"
    "koru_pack_console_launcher:\n"
    ".incbin \"" KORU_PACK_CONSOLE_LAUNCHER "\"\n"
    ".globl koru_pack_console_launcher_end\n"
    "koru_pack_console_launcher_end:\n"
    ".balign 16\n"
    ".globl koru_pack_gui_launcher\n"
    "koru_pack_gui_launcher:\n"
    ".incbin \"" KORU_PACK_GUI_LAUNCHER "\"\n"
    ".globl koru_pack_gui_launcher_end\n"
    "koru_pack_gui_launcher_end:\n"
    ".text\n");

extern "C" {
extern const unsigned char koru_pack_console_launcher[];
extern const unsigned char koru_pack_console_launcher_end[];
extern const unsigned char koru_pack_gui_launcher[];
extern const unsigned char koru_pack_gui_launcher_end[];
}

namespace koru::pack {

Launchers embeddedLaunchers() {
  // Each end label sits right after its included bytes, so the range from start to end is exactly
  // one file.
  return Launchers{Bytes(koru_pack_console_launcher, koru_pack_console_launcher_end),
                   Bytes(koru_pack_gui_launcher, koru_pack_gui_launcher_end)};
}

}  // namespace koru::pack
