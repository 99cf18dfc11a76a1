# failure_probe.exe: built as the launcher is, it shows that exhausted memory and the standard
# library's failures end the process with the fatal failures' statuses (ctest e2e.failure_probe).
add_executable(koru_e2e_failure_probe ${CMAKE_CURRENT_LIST_DIR}/failure_probe.cpp
               ${CMAKE_SOURCE_DIR}/src/support/failure_win.cpp ${CMAKE_SOURCE_DIR}/src/support/text.cpp)
target_include_directories(koru_e2e_failure_probe PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(koru_e2e_failure_probe PRIVATE UNICODE _UNICODE)
target_compile_options(koru_e2e_failure_probe PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing -fno-exceptions
                       -fno-rtti ${KORU_LAUNCHER_OPTIMIZE})
target_link_options(koru_e2e_failure_probe PRIVATE ${KORU_LAUNCHER_LINK_OPTIONS} -municode)
target_link_libraries(koru_e2e_failure_probe PRIVATE user32)
set_target_properties(koru_e2e_failure_probe PROPERTIES OUTPUT_NAME failure_probe)
