# The fuzz tier: every libFuzzer target of the fuzz build (scripts/fuzz builds it; scripts/test
# too) runs its seed corpus and then a few seconds of fuzzing, so that the targets keep building
# and the corpus keeps passing. Longer runs: scripts/fuzz [seconds].
set(KORU_FUZZ_DIR "${CMAKE_SOURCE_DIR}/build/fuzz" CACHE PATH "Fuzz build folder that holds the koru_fuzz_* targets")
set(KORU_FUZZ_SECONDS 2 CACHE STRING "Seconds of fuzzing per target in the fuzz tier")

find_program(KORU_BASH bash)
file(GLOB koru_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
foreach(source ${koru_fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  add_test(NAME fuzz.${name}
           COMMAND ${KORU_BASH} ${CMAKE_SOURCE_DIR}/scripts/fuzz --no-build --fresh ${KORU_FUZZ_SECONDS} ${name})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 120
                       ENVIRONMENT "KORU_FUZZ_WORK=${CMAKE_BINARY_DIR}/fuzz")
endforeach()
