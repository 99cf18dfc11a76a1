# profile_probe.exe: the in-memory INI reader held against the real profile functions, row by row
# of the table the native unit test also runs (ctest e2e.profile_rules).
koru_win_tool(koru_e2e_profile_probe profile_probe SOURCES
              ${CMAKE_CURRENT_LIST_DIR}/profile_probe.cpp
              ${CMAKE_SOURCE_DIR}/src/settings/profile_file.cpp
              ${CMAKE_SOURCE_DIR}/src/settings/settings_store.cpp
              ${CMAKE_SOURCE_DIR}/src/settings/builtin_settings.cpp
              ${CMAKE_SOURCE_DIR}/src/platform/launch_trace.cpp
              ${CMAKE_SOURCE_DIR}/src/platform/platform_win.cpp
              ${CMAKE_SOURCE_DIR}/src/support/text.cpp LIBRARIES user32 advapi32 shell32 ole32)
