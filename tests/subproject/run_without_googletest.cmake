# Configures and builds Tavrel where GoogleTest is missing: the build must
# say so in one line, leave the tests out and build everything else. Run as:
# cmake -DTAVREL_SOURCE=<tree> -DWORK=<scratch folder> -P run_without_googletest.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TAVREL_SOURCE} -B ${WORK}
                        -DTAVREL_GTEST_SOURCE_DIR=${WORK}/no-googletest
                        -DTAVREL_BUILD_BENCHMARKS=OFF
                RESULT_VARIABLE failed OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "configuring without GoogleTest failed:\n${output}")
endif()
string(REGEX MATCHALL "[^\n]*GoogleTest[^\n]*" lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL 1 OR NOT lines MATCHES "no tests")
  message(FATAL_ERROR "expected one line about the missing GoogleTest:\n"
                      "${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} -j2
                RESULT_VARIABLE failed OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(failed OR EXISTS ${WORK}/tests)
  message(FATAL_ERROR "the build without GoogleTest failed, or has tests:\n"
                      "${output}")
endif()
