# platform_probe.exe: the seam's Win32 side held against the contract table that the native unit
# test holds against the stand-in (ctest e2e.platform_contract).
add_executable(koru_e2e_platform_probe ${CMAKE_CURRENT_LIST_DIR}/platform_probe.cpp
               ${CMAKE_SOURCE_DIR}/src/platform/platform_win.cpp
               ${CMAKE_SOURCE_DIR}/src/support/text.cpp)
target_include_directories(koru_e2e_platform_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(koru_e2e_platform_probe PRIVATE UNICODE _UNICODE)
target_compile_options(koru_e2e_platform_probe PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing $<$<CONFIG:Release>:-Os>)
target_link_options(koru_e2e_platform_probe PRIVATE -static -municode)
target_link_libraries(koru_e2e_platform_probe PRIVATE user32 advapi32)
set_target_properties(koru_e2e_platform_probe PROPERTIES OUTPUT_NAME platform_probe)
