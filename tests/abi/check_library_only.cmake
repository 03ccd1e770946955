# Checks that an unstripped libTavrel holds nothing that only a tool uses:
# the probe's table of routed exports and its words for the platform's
# reasons, the benchmark's memory figures.
# Run as: cmake -DLIBRARY=... -DNM=... -P check_library_only.cmake
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed OR NOT symbols MATCHES "tavrel::Registry")
  message(FATAL_ERROR "${NM} found no symbols of the library in ${LIBRARY}: "
                      "is it stripped?\n${symbols}")
endif()
foreach(tool_only RoutedExport routed_export "::bytes\\(\\)" "describe\\(")
  if(symbols MATCHES "[^\n]*${tool_only}[^\n]*")
    message(FATAL_ERROR "${LIBRARY} holds ${CMAKE_MATCH_0}, which only a tool "
                        "uses")
  endif()
endforeach()
