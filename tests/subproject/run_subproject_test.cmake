# Builds the parent project with Tavrel inside it and checks that Tavrel
# brings its targets and nothing else: no tests, probe or examples, and none
# of its warning, sanitizer or output-folder settings on the parent's
# targets. Run as:
# cmake -DHOW=add_subdirectory|FetchContent -DTAVREL_SOURCE=<tree>
#       -DSOURCE=<this folder> -DWORK=<scratch folder> -P run_subproject_test.cmake
file(REMOVE_RECURSE ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

# Tavrel's own switches set as a parent might leave them: they must stay
# Tavrel's.
run(${CMAKE_COMMAND} -S ${SOURCE}/parent -B ${WORK} -DHOW=${HOW}
    -DTAVREL_SOURCE=${TAVREL_SOURCE} -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DTAVREL_WARNINGS_AS_ERRORS=ON)
run(${CMAKE_COMMAND} --build ${WORK} -j2)
run(${WORK}/host)
message(STATUS "${output}")

run(${CMAKE_COMMAND} --build ${WORK} --target help)
foreach(target tavrel_core_tests gtest tavrel-probe tavrel-example-host
               tavrel_routing_bench package)
  if(output MATCHES "\\.\\.\\. ${target}(\n| )")
    message(FATAL_ERROR "Tavrel as a subproject builds ${target}")
  endif()
endforeach()

file(READ ${WORK}/compile_commands.json commands)
string(REGEX MATCH "\"command\": \"[^\"]*parent/host\\.c\"" host_command
       "${commands}")
if(NOT host_command)
  message(FATAL_ERROR "no compile command for the parent's host")
endif()
foreach(flag -Werror -Wall -fsanitize)
  if(host_command MATCHES "${flag}")
    message(FATAL_ERROR "Tavrel's ${flag} reached the parent:\n${host_command}")
  endif()
endforeach()
if(EXISTS ${WORK}/bin)
  message(FATAL_ERROR "Tavrel wrote into the parent's output folders")
endif()
