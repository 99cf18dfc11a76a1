# The product: koru.exe (console) and koruw.exe (GUI subsystem, for desktop programs), both
# static and stripped and built from the same objects and resources, plus the Windows-side test
# helpers.
enable_language(RC)

set(KORU_LAUNCHER_SOURCES ${KORU_SOURCES})
list(FILTER KORU_LAUNCHER_SOURCES EXCLUDE REGEX "/support/utf8\\.cpp$")
add_library(koru_launcher OBJECT ${KORU_LAUNCHER_SOURCES})
target_include_directories(koru_launcher PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/cmake/jni_win)
target_include_directories(koru_launcher SYSTEM PRIVATE ${KORU_JAVA_HOME}/include)
target_compile_definitions(koru_launcher PRIVATE UNICODE _UNICODE)
# Small by construction: no exceptions and no run-time type information (nothing in the launcher
# throws or catches; failure_win.cpp ends the process for the standard library's failures, so
# their run time stays out), unused sections dropped at the link, and link-time optimisation.
# GCC 12's LTO fails inside the compiler without -fno-tree-dse -fno-ipa-modref, and loses local
# clones between partitions on this target, hence a single partition.
set(KORU_LAUNCHER_OPTIMIZE "$<$<CONFIG:Release>:-Os;-flto;-fno-tree-dse;-fno-ipa-modref>")
target_compile_options(koru_launcher PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing -fno-exceptions -fno-rtti
                       -ffunction-sections -fdata-sections ${KORU_LAUNCHER_OPTIMIZE})
set(KORU_LAUNCHER_LINK_OPTIONS -static -s -Wl,--gc-sections ${KORU_LAUNCHER_OPTIMIZE}
    "$<$<CONFIG:Release>:-flto-partition=one>")
# The user-side, shell, COM and registry DLLs are delay-loaded: most starts need none of them
# (the dialog, single-instance mode, the registry search and the service do), and loading user32
# alone costs more than the whole launch otherwise.
find_program(KORU_NM x86_64-w64-mingw32-nm REQUIRED)
find_program(KORU_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
set(KORU_DELAY_FOLDER ${CMAKE_BINARY_DIR}/delay-imports)
foreach(dll user32 gdi32 shell32 ole32 advapi32)
  set(delay_library ${KORU_DELAY_FOLDER}/lib${dll}_delay.a)
  add_custom_command(OUTPUT ${delay_library}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORU_DELAY_FOLDER}
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/delay_import.sh ${CMAKE_CXX_COMPILER} ${KORU_NM}
            ${KORU_DLLTOOL} ${dll} ${KORU_DELAY_FOLDER}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delay_import.sh VERBATIM)
  list(APPEND KORU_DELAY_LIBRARIES ${delay_library})
endforeach()
add_custom_target(koru_delay_imports DEPENDS ${KORU_DELAY_LIBRARIES})

# windres reports no dependencies: a changed manifest must still rebuild the resources.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/koru.rc PROPERTIES
                            OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/src/koru.manifest;${CMAKE_SOURCE_DIR}/src/support/version.h")
foreach(launcher koru koruw)
  add_executable(${launcher} $<TARGET_OBJECTS:koru_launcher> ${CMAKE_SOURCE_DIR}/src/koru.rc)
  target_include_directories(${launcher} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_options(${launcher} PRIVATE ${KORU_LAUNCHER_LINK_OPTIONS})
  add_dependencies(${launcher} koru_delay_imports)
  target_link_libraries(${launcher} PRIVATE ${KORU_DELAY_LIBRARIES} kernel32 comctl32 uuid)
  set_target_properties(${launcher} PROPERTIES OUTPUT_NAME ${launcher} SUFFIX ".exe")
endforeach()
target_link_options(koruw PRIVATE -mwindows)

# The files and text helpers that the Windows-side test tools share (tests/e2e/win/tool_support.h).
add_library(koru_win_tool_support STATIC ${CMAKE_SOURCE_DIR}/tests/e2e/win/tool_support.cpp)
target_include_directories(koru_win_tool_support PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(koru_win_tool_support PUBLIC UNICODE _UNICODE)
target_compile_options(koru_win_tool_support PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing
                       $<$<CONFIG:Release>:-Os>)

# A Windows-side test tool: a static console program (wmain) over the given sources, with the
# project's headers and warnings and the shared helpers, written as `output`.exe.
function(koru_win_tool target output)
  cmake_parse_arguments(TOOL "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${TOOL_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE)
  # -Os as the launcher: at -O3, GCC 12 warns falsely about the text code (-Wrestrict).
  target_compile_options(${target} PRIVATE ${KORU_WARNINGS} -fno-strict-aliasing $<$<CONFIG:Release>:-Os>)
  target_link_options(${target} PRIVATE -static -municode)
  target_link_libraries(${target} PRIVATE koru_win_tool_support ${TOOL_LIBRARIES})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output})
endfunction()

# Windows-side helpers used only by the end-to-end tests and the benchmark.
file(GLOB KORU_WIN_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/win/*.cmake
     ${CMAKE_SOURCE_DIR}/bench/*.cmake)
foreach(tool ${KORU_WIN_TOOLS})
  include(${tool})
endforeach()
