# Runs a GoogleTest program under an emulator and fails unless it ran to its
# summary with every test passed. Wine's launcher returns 0 for a program
# that an unhandled exception or page fault ended, so the exit status alone
# cannot tell a crash from a pass. The output goes through a file: Wine's
# background processes may hold a pipe open.
# Run as: cmake -DEMULATOR=<"|"-separated> -DPROGRAM=<program>
#               [-DARGUMENTS=<"|"-separated>] -DLOG=<file> -P run_gtest.cmake
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${emulator} ${PROGRAM} ${arguments}
                OUTPUT_FILE ${LOG} ERROR_FILE ${LOG}
                RESULT_VARIABLE status)
file(READ ${LOG} output)
message("${output}")
get_filename_component(program ${PROGRAM} NAME)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${program} exited with ${status}")
endif()
if(output MATCHES "Unhandled (exception|page fault|stack overflow)")
  message(FATAL_ERROR "${program} crashed: ${CMAKE_MATCH_0}")
endif()
if(NOT output MATCHES "\\[==========\\] [0-9]+ tests? from [0-9]+ test suites? ran"
   OR NOT output MATCHES "\\[  PASSED  \\] [0-9]+ tests?\\.")
  message(FATAL_ERROR "${program} ended before GoogleTest's summary")
endif()
if(output MATCHES "\\[  FAILED  \\]")
  message(FATAL_ERROR "${program}: a test failed")
endif()
