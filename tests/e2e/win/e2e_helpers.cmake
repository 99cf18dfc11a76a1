# Windows-side helpers of the end-to-end tests and the start-up benchmark (see tests/e2e/harness.py).

# runner.exe: starts a process with an exact command line and records its full exit status.
koru_win_tool(koru_e2e_runner runner SOURCES ${CMAKE_CURRENT_LIST_DIR}/runner.cpp)

# trivial.exe: does nothing, with koru.exe's toolchain, flags and libraries.
add_executable(koru_trivial ${CMAKE_CURRENT_LIST_DIR}/trivial.cpp)
target_compile_options(koru_trivial PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing $<$<CONFIG:Release>:-Os>)
target_link_options(koru_trivial PRIVATE -static -s -municode)
target_link_libraries(koru_trivial PRIVATE kernel32 user32 shell32 comctl32 advapi32 ole32 uuid)
set_target_properties(koru_trivial PROPERTIES OUTPUT_NAME trivial)

# The stand-in jvm.dll, and two variants that each lack one of the JVM's entry points.
function(koru_stand_in_jvm target output)
  add_library(${target} SHARED ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/stand_in_jvm.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/cmake/jni_win)
  target_include_directories(${target} SYSTEM PRIVATE ${KORU_JAVA_HOME}/include)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE ${ARGN})
  target_compile_options(${target} PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing)
  target_link_options(${target} PRIVATE -static -s)
  target_link_libraries(${target} PRIVATE koru_win_tool_support)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".dll.a")
endfunction()
koru_stand_in_jvm(koru_stand_in_jvm jvm)
koru_stand_in_jvm(koru_stand_in_jvm_without_create jvm_without_create KORU_STAND_IN_WITHOUT_CREATE)
koru_stand_in_jvm(koru_stand_in_jvm_without_default_args jvm_without_default_args
                  KORU_STAND_IN_WITHOUT_DEFAULT_ARGS)

# companion.exe: a paired product that records its command line and ends with a chosen code.
koru_win_tool(koru_e2e_companion companion SOURCES ${CMAKE_CURRENT_LIST_DIR}/companion.cpp)
