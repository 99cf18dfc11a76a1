# builtin.exe: koru.exe with built-in settings in its resources (builtin_settings.rc), for the
# cases that run a launcher from its built-in settings.
add_executable(koru_e2e_builtin $<TARGET_OBJECTS:koru_launcher> ${CMAKE_SOURCE_DIR}/src/koru.rc
               ${CMAKE_CURRENT_LIST_DIR}/builtin_settings.rc)
target_link_options(koru_e2e_builtin PRIVATE -static -s)
add_dependencies(koru_e2e_builtin koru_delay_imports)
target_link_libraries(koru_e2e_builtin PRIVATE ${KORU_DELAY_LIBRARIES} kernel32 comctl32 uuid)
set_target_properties(koru_e2e_builtin PROPERTIES OUTPUT_NAME builtin)
