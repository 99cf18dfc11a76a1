# profile_probe.exe: the in-memory INI reader held against the real profile functions, row by row
# of the table the native unit test also runs (ctest e2e.profile_rules).
add_executable(koru_e2e_profile_probe ${CMAKE_CURRENT_LIST_DIR}/profile_probe.cpp
               ${CMAKE_SOURCE_DIR}/src/settings/profile_file.cpp
               ${CMAKE_SOURCE_DIR}/src/settings/settings_store.cpp
               ${CMAKE_SOURCE_DIR}/src/settings/builtin_settings.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/platform_win.cpp
               ${CMAKE_SOURCE_DIR}/src/support/text.cpp)
target_include_directories(koru_e2e_profile_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(koru_e2e_profile_probe PRIVATE UNICODE _UNICODE)
target_compile_options(koru_e2e_profile_probe PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing $<$<CONFIG:Release>:-Os>)
target_link_options(koru_e2e_profile_probe PRIVATE -static -municode)
target_link_libraries(koru_e2e_profile_probe PRIVATE user32 advapi32 shell32 ole32)
set_target_properties(koru_e2e_profile_probe PROPERTIES OUTPUT_NAME profile_probe)
