# Fuzz build (clang): the portable core with its native stand-in of the platform seam, and the
# packer's core, under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; one executable
# per parser of outside text (tests/fuzz/<name>_fuzz.cpp become koru_fuzz_<name>). scripts/fuzz
# runs them; the fuzz tier of the native build runs each for a few seconds over its seed corpus.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang (libFuzzer): use the \"fuzz\" preset")
endif()

set(KORU_FUZZ_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

add_library(koru_core STATIC ${KORU_SOURCES})
target_include_directories(koru_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(koru_core SYSTEM PUBLIC ${KORU_JAVA_HOME}/include ${KORU_JAVA_HOME}/include/linux)
target_compile_options(koru_core PUBLIC ${KORU_WARNINGS} -fno-strict-aliasing ${KORU_FUZZ_SANITIZE}
                       -fsanitize=fuzzer-no-link)
target_link_options(koru_core PUBLIC ${KORU_FUZZ_SANITIZE})
target_link_libraries(koru_core PUBLIC dl pthread)

# The packer's portable core: it reads icons, jars, settings files and launcher images.
file(GLOB_RECURSE KORU_FUZZ_PACK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/pack/*.cpp)
list(FILTER KORU_FUZZ_PACK_SOURCES EXCLUDE REGEX "(_test|_win|pack_main|embedded_launchers)\\.cpp$")
add_library(koru_pack_core STATIC ${KORU_FUZZ_PACK_SOURCES})
target_include_directories(koru_pack_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/pack)
find_library(KORU_ZLIB NAMES libz.a z REQUIRED)
target_link_libraries(koru_pack_core PUBLIC ${KORU_ZLIB})
target_link_libraries(koru_pack_core PUBLIC koru_core)

file(GLOB KORU_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(source ${KORU_FUZZ_TARGETS})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_executable(koru_fuzz_${name} ${source})
  target_include_directories(koru_fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(koru_fuzz_${name} PRIVATE koru_pack_core)
  target_link_options(koru_fuzz_${name} PRIVATE -fsanitize=fuzzer)
endforeach()
