# koru-pack, the packer: a portable core (tools/pack, a folder per file format and command/ for
# the command line), its unit tests in the native build, and
# the executable, which carries koru.exe and koruw.exe inside itself. Three builds make it:
#   win64        koru-pack.exe, embedding the launchers of the same build;
#   native       a sanitized koru-pack for the tests, embedding those of KORU_WIN64_DIR;
#   pack preset  (KORU_PACK_ONLY) the plain release koru-pack for Linux that people run.
set(KORU_WIN64_DIR "${CMAKE_SOURCE_DIR}/build/win64" CACHE PATH
    "Win64 build folder that holds koru.exe and the end-to-end helpers")
set(pack_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB_RECURSE pack_sources CONFIGURE_DEPENDS ${pack_dir}/*.cpp)
if(WIN32)
  list(FILTER pack_sources EXCLUDE REGEX "_posix\\.cpp$")
else()
  list(FILTER pack_sources EXCLUDE REGEX "_win\\.cpp$")
endif()
set(pack_tests ${pack_sources})
list(FILTER pack_tests INCLUDE REGEX "_test\\.cpp$")
list(FILTER pack_sources EXCLUDE REGEX "(_test|pack_main|embedded_launchers)\\.cpp$")
# zlib inflates the jar's manifest; linked statically, so koru-pack.exe needs only system DLLs.
find_library(KORU_ZLIB NAMES libz.a z REQUIRED)
find_path(KORU_ZLIB_INCLUDE zlib.h REQUIRED)

if(WIN32 OR KORU_PACK_ONLY)
  add_library(koru_pack_core STATIC ${pack_sources} ${CMAKE_SOURCE_DIR}/src/support/text.cpp
              ${CMAKE_SOURCE_DIR}/src/support/utf8.cpp)
  target_include_directories(koru_pack_core PUBLIC ${CMAKE_SOURCE_DIR}/src ${pack_dir})
  target_compile_options(koru_pack_core PUBLIC ${KORU_WARNINGS} $<$<CONFIG:Release>:-O2>)
else()
  add_library(koru_pack_core STATIC ${pack_sources})
  target_include_directories(koru_pack_core PUBLIC ${pack_dir})
  target_link_libraries(koru_pack_core PUBLIC koru_core)
  add_executable(koru_pack_tests ${pack_tests})
  target_link_libraries(koru_pack_tests PRIVATE koru_pack_core GTest::gtest GTest::gtest_main)
  gtest_discover_tests(koru_pack_tests PROPERTIES LABELS unit ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
endif()
target_include_directories(koru_pack_core SYSTEM PUBLIC ${KORU_ZLIB_INCLUDE})
target_link_libraries(koru_pack_core PUBLIC ${KORU_ZLIB})

# The launchers to embed.
if(WIN32)
  set(pack_console ${CMAKE_BINARY_DIR}/koru.exe)
  set(pack_gui ${CMAKE_BINARY_DIR}/koruw.exe)
  set(pack_launcher_targets koru koruw)
else()
  set(pack_console ${KORU_WIN64_DIR}/koru.exe)
  set(pack_gui ${KORU_WIN64_DIR}/koruw.exe)
  set(pack_launcher_targets)
  if(NOT EXISTS ${pack_console} OR NOT EXISTS ${pack_gui})
    message(WARNING "koru.exe or koruw.exe is missing in ${KORU_WIN64_DIR} (build the win64 preset first): "
                    "koru-pack is not built")
    return()
  endif()
endif()

add_executable(koru_pack ${pack_dir}/command/pack_main.cpp ${pack_dir}/command/embedded_launchers.cpp)
target_link_libraries(koru_pack PRIVATE koru_pack_core)
target_compile_definitions(koru_pack PRIVATE KORU_PACK_CONSOLE_LAUNCHER="${pack_console}"
                                             KORU_PACK_GUI_LAUNCHER="${pack_gui}")
set_source_files_properties(${pack_dir}/command/embedded_launchers.cpp PROPERTIES OBJECT_DEPENDS "${pack_console};${pack_gui}")
if(pack_launcher_targets)
  add_dependencies(koru_pack ${pack_launcher_targets})
endif()
if(WIN32)
  target_link_options(koru_pack PRIVATE -static -s -municode)
  set_target_properties(koru_pack PROPERTIES OUTPUT_NAME koru-pack SUFFIX ".exe")
else()
  set_target_properties(koru_pack PROPERTIES OUTPUT_NAME koru-pack)
endif()
if(KORU_PACK_ONLY)
  target_link_options(koru_pack PRIVATE -s)
endif()

# The release build also makes the hello-world jar that README packages.
if(KORU_PACK_ONLY)
  set(hello_source ${CMAKE_SOURCE_DIR}/examples/hello/hello/Hello.java)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/hello.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/hello-classes
    COMMAND ${KORU_JAVA_HOME}/bin/javac --release 8 -d ${CMAKE_BINARY_DIR}/hello-classes ${hello_source}
    COMMAND ${KORU_JAVA_HOME}/bin/jar --create --file ${CMAKE_BINARY_DIR}/hello.jar
            -C ${CMAKE_BINARY_DIR}/hello-classes .
    DEPENDS ${hello_source}
    COMMENT "Building the hello-world jar"
    VERBATIM)
  add_custom_target(koru_hello_jar ALL DEPENDS ${CMAKE_BINARY_DIR}/hello.jar)
endif()

if(NOT WIN32 AND NOT KORU_PACK_ONLY)
  include(${CMAKE_SOURCE_DIR}/tests/pack/checks.cmake)
endif()
