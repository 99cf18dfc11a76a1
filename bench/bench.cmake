# The start-up benchmark's own program (bench/startup.py): jni_host.exe, a minimal JNI host in C
# built like koru.exe, that it measures next to koru.exe and trivial.exe.
add_executable(koru_bench_jni_host ${CMAKE_CURRENT_LIST_DIR}/jni_host.c)
target_include_directories(koru_bench_jni_host PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(koru_bench_jni_host PRIVATE ${CMAKE_SOURCE_DIR}/cmake/jni_win)
target_include_directories(koru_bench_jni_host SYSTEM PRIVATE ${KORU_JAVA_HOME}/include)
target_compile_options(koru_bench_jni_host PRIVATE -Wall -Wextra -Werror $<$<CONFIG:Release>:-Os>)
target_link_options(koru_bench_jni_host PRIVATE -static -s)
set_target_properties(koru_bench_jni_host PROPERTIES OUTPUT_NAME jni_host)
