# platform_probe.exe: the seam's Win32 side held against the contract table that the native unit
# test holds against the stand-in (ctest e2e.platform_contract).
koru_win_tool(koru_e2e_platform_probe platform_probe SOURCES
              ${CMAKE_CURRENT_LIST_DIR}/platform_probe.cpp
              ${CMAKE_SOURCE_DIR}/src/platform/platform_win.cpp
              ${CMAKE_SOURCE_DIR}/src/support/text.cpp LIBRARIES user32 advapi32)
