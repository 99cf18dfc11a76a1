# The packer tier, included by tools/pack/pack.cmake once koru-pack is built: koru-pack run
# natively on real inputs, its executables checked with tools the project did not write
# (wrestool and icotool, objdump, unzip, openssl and osslsigncode) and run by the real HotSpot
# as a class path (label "pack"). The packaged executables also run under Wine in the
# end-to-end tier.
if(NOT TARGET koru_pack)
  message(WARNING "koru-pack is not built: the pack tests are not registered")
  return()
endif()
find_program(KORU_PYTHON3 python3)
set(pack_script ${CMAKE_CURRENT_LIST_DIR}/pack_test.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pack_script})
execute_process(COMMAND ${KORU_PYTHON3} ${pack_script} --list OUTPUT_VARIABLE pack_checks RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "tests/pack/pack_test.py --list failed")
endif()
string(REPLACE "\n" ";" pack_checks "${pack_checks}")
foreach(check ${pack_checks})
  if(check)
    add_test(NAME pack.${check}
             COMMAND ${KORU_PYTHON3} ${pack_script} --pack $<TARGET_FILE:koru_pack>
                     --source-dir ${CMAKE_SOURCE_DIR} --java-home ${KORU_JAVA_HOME}
                     --work-dir ${CMAKE_BINARY_DIR}/pack-tests/${check} ${check})
    set_tests_properties(pack.${check} PROPERTIES LABELS pack TIMEOUT 300
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
  endif()
endforeach()

# koru-pack's shipping options (tests/pack/shipping_test.py): the application folder and the
# installer natively (label "pack"), and the installer under Wine's msiexec (label "e2e").
set(shipping_script ${CMAKE_CURRENT_LIST_DIR}/shipping_test.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${shipping_script})
execute_process(COMMAND ${KORU_PYTHON3} ${shipping_script} --list OUTPUT_VARIABLE shipping_checks RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "tests/pack/shipping_test.py --list failed")
endif()
string(REPLACE "\n" ";" shipping_checks "${shipping_checks}")
foreach(check ${shipping_checks})
  if(check)
    add_test(NAME pack.${check}
             COMMAND ${KORU_PYTHON3} ${shipping_script} --pack $<TARGET_FILE:koru_pack>
                     --source-dir ${CMAKE_SOURCE_DIR} --java-home ${KORU_JAVA_HOME} --win64-dir ${KORU_WIN64_DIR}
                     --work-dir ${CMAKE_BINARY_DIR}/pack-tests/${check} ${check})
    set(label pack)
    if(check MATCHES "wine")
      set(label e2e)
    endif()
    set_tests_properties(pack.${check} PROPERTIES LABELS ${label} TIMEOUT 600
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
  endif()
endforeach()
