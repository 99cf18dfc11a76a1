# End-to-end tests: the real koru.exe of the win64 build, run under Wine by tests/e2e/harness.py
# against a stand-in jvm.dll. Every case is a ctest test of its own (label "e2e"); a fixture makes
# the private WINEPREFIX and keeps one wineserver running for the whole run.
set(KORU_WIN64_DIR "${CMAKE_SOURCE_DIR}/build/win64" CACHE PATH
    "Win64 build folder that holds koru.exe and the end-to-end helpers")

# The two launchers differ in their subsystem alone (read with binutils' objdump).
find_program(KORU_OBJDUMP x86_64-w64-mingw32-objdump)
if(KORU_OBJDUMP)
  add_test(NAME launchers.gui_subsystem
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_launchers.sh ${KORU_OBJDUMP} ${KORU_WIN64_DIR})
  set_tests_properties(launchers.gui_subsystem PROPERTIES LABELS e2e)
endif()

find_program(KORU_WINE wine)
find_program(KORU_PYTHON3 python3)
if(NOT KORU_WINE OR NOT KORU_PYTHON3)
  message(WARNING "wine or python3 missing: the end-to-end tests are not registered")
  return()
endif()

set(KORU_E2E_HARNESS ${CMAKE_CURRENT_LIST_DIR}/harness.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${KORU_E2E_HARNESS} ${CMAKE_CURRENT_LIST_DIR}/cases.py)
execute_process(COMMAND ${KORU_PYTHON3} ${KORU_E2E_HARNESS} --list
                OUTPUT_VARIABLE koru_e2e_cases RESULT_VARIABLE koru_e2e_listed)
if(NOT koru_e2e_listed EQUAL 0)
  message(FATAL_ERROR "tests/e2e/harness.py --list failed")
endif()
string(REPLACE "\n" ";" koru_e2e_cases "${koru_e2e_cases}")
# All cases share one Wine prefix: the cases that add registry keys, and those whose runtime
# search reaches the registry, never run beside each other.
execute_process(COMMAND ${KORU_PYTHON3} ${KORU_E2E_HARNESS} --list-registry
                OUTPUT_VARIABLE koru_e2e_registry_cases RESULT_VARIABLE koru_e2e_listed)
if(NOT koru_e2e_listed EQUAL 0)
  message(FATAL_ERROR "tests/e2e/harness.py --list-registry failed")
endif()
string(REPLACE "\n" ";" koru_e2e_registry_cases "${koru_e2e_registry_cases}")

set(koru_e2e_command ${KORU_PYTHON3} ${KORU_E2E_HARNESS} --win64-dir ${KORU_WIN64_DIR}
    --work-dir ${CMAKE_BINARY_DIR}/e2e --java-home ${KORU_JAVA_HOME} --pack ${CMAKE_BINARY_DIR}/koru-pack)
add_test(NAME e2e.setup COMMAND ${koru_e2e_command} setup)
set_tests_properties(e2e.setup PROPERTIES FIXTURES_SETUP koru_wine LABELS e2e TIMEOUT 600)
add_test(NAME e2e.cleanup COMMAND ${koru_e2e_command} cleanup)
set_tests_properties(e2e.cleanup PROPERTIES FIXTURES_CLEANUP koru_wine LABELS e2e)
foreach(name ${koru_e2e_cases})
  if(name)
    add_test(NAME e2e.${name} COMMAND ${koru_e2e_command} run ${name})
    set_tests_properties(e2e.${name} PROPERTIES FIXTURES_REQUIRED koru_wine LABELS e2e TIMEOUT 180)
    if(name IN_LIST koru_e2e_registry_cases)
      set_tests_properties(e2e.${name} PROPERTIES RESOURCE_LOCK koru_registry)
    endif()
  endif()
endforeach()

# The in-memory INI reader held against the real profile functions, row by row of the table the
# native unit test also runs (tests/e2e/win/profile_probe.cpp), in the fixture's prefix.
set(koru_profile_folder ${CMAKE_BINARY_DIR}/e2e/profile-rules)
string(REPLACE "/" "\\" koru_profile_folder_win "Z:${koru_profile_folder}")
add_test(NAME e2e.profile_rules
         COMMAND sh -c "mkdir -p \"$1\" && exec wine \"$2\" \"$3\"" profile_rules ${koru_profile_folder}
                 ${KORU_WIN64_DIR}/profile_probe.exe ${koru_profile_folder_win})
set_tests_properties(e2e.profile_rules PROPERTIES FIXTURES_REQUIRED koru_wine LABELS e2e TIMEOUT 180
                     ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/e2e/prefix;WINEDEBUG=-all;LANG=C.UTF-8;LC_ALL=C.UTF-8;WINEDLLOVERRIDES=mscoree,mshtml="
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# The seam's Win32 side held against the contract table that the native unit test holds against
# the stand-in (tests/e2e/win/platform_probe.cpp), in a fresh folder of the fixture's prefix. The
# probe writes and removes keys of its own (Software\KoruContract), which no other case reads.
set(koru_contract_folder ${CMAKE_BINARY_DIR}/e2e/platform-contract)
string(REPLACE "/" "\\" koru_contract_folder_win "Z:${koru_contract_folder}")
add_test(NAME e2e.platform_contract
         COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec wine \"$2\" \"$3\"" platform_contract
                 ${koru_contract_folder} ${KORU_WIN64_DIR}/platform_probe.exe ${koru_contract_folder_win})
set_tests_properties(e2e.platform_contract PROPERTIES FIXTURES_REQUIRED koru_wine LABELS e2e TIMEOUT 180
                     ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/e2e/prefix;WINEDEBUG=-all;LANG=C.UTF-8;LC_ALL=C.UTF-8;WINEDLLOVERRIDES=mscoree,mshtml="
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:")

# Exhausted memory and the standard library's failures, in code built as the launcher is, end the
# process with the fatal failures' statuses (tests/e2e/win/failure_probe.cpp, which starts itself
# once per case and reads each status from the Windows side). Wine's debugger is kept out.
add_test(NAME e2e.failure_probe COMMAND wine ${KORU_WIN64_DIR}/failure_probe.exe)
set_tests_properties(e2e.failure_probe PROPERTIES FIXTURES_REQUIRED koru_wine LABELS e2e TIMEOUT 180
                     ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/e2e/prefix;WINEDEBUG=-all;LANG=C.UTF-8;LC_ALL=C.UTF-8;WINEDLLOVERRIDES=mscoree,mshtml=\;winedbg.exe=d"
                     ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
