# Runs the Python example host twice: from the system's interpreter, whose
# folder holds no WebPlugins, and from a --copies venv with the example
# plug-ins beside its interpreter; checks what each routed call returned.
# cmake -DPYTHON=<python3> -DHOST=<example_host.py> -DLIBRARY=<libTavrel.so>
#       -DPLUGINS=<WebPlugins> -DWORK=<scratch dir> -P run_python_host.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

function(expect_lines output)
  foreach(line IN LISTS ARGN)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the host did not print \"${line}\":\n${output}")
    endif()
  endforeach()
endfunction()

# The interpreter's own folder: Tavrel looks beside it and finds nothing.
execute_process(COMMAND ${PYTHON} ${HOST} --library ${LIBRARY}
                RESULT_VARIABLE failed OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT failed EQUAL 1)
  message(FATAL_ERROR "the system's interpreter gave ${failed}:\n${output}")
endif()
expect_lines("${output}" "InitializeTavrel: S_PLUGIN_NONE")

file(REMOVE_RECURSE ${WORK})
run(${PYTHON} -m venv --copies --without-pip ${WORK}/venv)
file(COPY ${PLUGINS} DESTINATION ${WORK}/venv/bin)
run(${WORK}/venv/bin/python3 ${HOST} --library ${LIBRARY})
message(STATUS "${output}")
set(news https://news.example.com/world/rss)
set(podcast https://podcasts.example.net/show/42)
expect_lines("${output}"
  "beside ${WORK}/venv/bin/python3"
  "InitializeTavrel: S_OK"
  "GetRSSContent(${news}): S_OK, done by the plug-in"
  "GetRSSContent(${podcast}): S_OK, done by the plug-in"
  "(host: an item of ${podcast}: \"Episode 1\" at ${podcast}#1)"
  "(host: ${podcast} delivered, 1 item(s), S_OK)"
  "GetRSSContent(https://unknown.example/feed): E_PLUGIN_NOTFOUND"
  "SetRSSFeedInfo(${podcast}): S_OK"
  "final address: https://news.example.org/rss"
  "ReFresh(${podcast}): E_PLUGIN_NOTIMPL"
  "page 1: \"Podcasts\""
  "UninitializeTavrel: S_OK\n  GetRSSContent(${news}): E_PLUGIN_NOTFOUND")
