# The start-up benchmark's own programs (bench/startup.py), minimal JNI hosts in C built like
# koru.exe, that it measures next to koru.exe and trivial.exe: jni_host.exe does the least a JNI
# host does; jni_host_thread.exe adds what koru.exe must do beyond it (main on a thread of its
# own, and koru.exe's process manifest).
foreach(host jni_host jni_host_thread)
  set(sources ${CMAKE_CURRENT_LIST_DIR}/jni_host.c)
  if(host STREQUAL "jni_host_thread")
    list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/jni_host_thread.rc)
  endif()
  add_executable(koru_bench_${host} ${sources})
  target_include_directories(koru_bench_${host} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_include_directories(koru_bench_${host} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/jni_win)
  target_include_directories(koru_bench_${host} SYSTEM PRIVATE ${KORU_JAVA_HOME}/include)
  target_compile_options(koru_bench_${host} PRIVATE -Wall -Wextra -Werror $<$<CONFIG:Release>:-Os>)
  target_link_options(koru_bench_${host} PRIVATE -static -s)
  set_target_properties(koru_bench_${host} PROPERTIES OUTPUT_NAME ${host})
endforeach()
target_compile_definitions(koru_bench_jni_host_thread PRIVATE JNI_HOST_MAIN_THREAD)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/jni_host_thread.rc PROPERTIES
                            OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/src/koru.manifest)
