#!/usr/bin/env bash
# koruw.exe is koru.exe for the GUI subsystem: objdump must show subsystem 2 (Windows GUI) for it
# and 3 (Windows CUI) for koru.exe, and nothing else in their headers, imports and resource
# directories may differ but the entry point (the C run time's GUI start-up), the checksum and the
# link time (the two are linked one after the other, possibly a second apart). Both import from
# KERNEL32 and msvcrt alone: every other system DLL is delay-loaded, loaded only when a launch
# needs it (the window libraries cost more than a whole launch).
# Usage: check_launchers.sh OBJDUMP WIN64-DIR
set -euo pipefail
objdump=$1
dir=$2
console=$("$objdump" -p "$dir/koru.exe" | grep -v "file format")
gui=$("$objdump" -p "$dir/koruw.exe" | grep -v "file format")
grep -Eq '^Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)$' <<<"$console" ||
  { echo "koru.exe is not a console program"; exit 1; }
grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)$' <<<"$gui" ||
  { echo "koruw.exe is not a GUI program"; exit 1; }
grep -q 'Resource Directory \[.rsrc\]' <<<"$gui" || { echo "koruw.exe has no resources"; exit 1; }
imports=$(grep -E '^[[:space:]]*DLL Name:' <<<"$console" | awk '{print $3}' | sort | tr '\n' ' ')
[[ "$imports" == "KERNEL32.dll msvcrt.dll " ]] ||
  { echo "koru.exe imports from $imports(only KERNEL32.dll and msvcrt.dll expected)"; exit 1; }
alike() { grep -Ev '^(Subsystem|AddressOfEntryPoint|CheckSum|Time/Date)[[:space:]]' <<<"$1"; }
diff <(alike "$console") <(alike "$gui") ||
  { echo "koru.exe and koruw.exe differ beyond subsystem, entry point, checksum and link time"; exit 1; }
echo "koru.exe: Windows CUI; koruw.exe: Windows GUI; otherwise alike"
