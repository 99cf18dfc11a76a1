# splash_probe.exe watches the launcher's splash screen; splash_embed.exe puts a splash image
# into a launcher (the splash cases).
koru_win_tool(koru_e2e_splash_probe splash_probe SOURCES
              ${CMAKE_CURRENT_LIST_DIR}/splash_probe.cpp LIBRARIES user32 gdi32)
koru_win_tool(koru_e2e_splash_embed splash_embed SOURCES ${CMAKE_CURRENT_LIST_DIR}/splash_embed.cpp)
