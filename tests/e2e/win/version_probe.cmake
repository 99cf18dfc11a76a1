# version_probe.exe: reads an executable's version resource and icons as Windows does (the cases
# of executables made by koru-pack).
koru_win_tool(koru_e2e_version_probe version_probe SOURCES
              ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp LIBRARIES version shell32 user32 gdi32)
