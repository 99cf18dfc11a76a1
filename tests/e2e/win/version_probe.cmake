# version_probe.exe: reads an executable's version resource and icons as Windows does (the cases
# of executables made by koru-pack).
add_executable(koru_e2e_version_probe ${CMAKE_CURRENT_LIST_DIR}/version_probe.cpp)
target_include_directories(koru_e2e_version_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(koru_e2e_version_probe PRIVATE UNICODE _UNICODE)
target_compile_options(koru_e2e_version_probe PRIVATE ${KORU_WARNINGS})
target_link_options(koru_e2e_version_probe PRIVATE -static -municode)
target_link_libraries(koru_e2e_version_probe PRIVATE version shell32 user32 gdi32)
set_target_properties(koru_e2e_version_probe PROPERTIES OUTPUT_NAME version_probe)
