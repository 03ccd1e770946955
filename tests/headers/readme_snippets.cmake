# Compiles every ```c block of README.md on its own, as C99 with -Wall -Wextra
# and warnings as errors, so that what a reader copies compiles cleanly.
# Run as: cmake -DCOMPILER=... -DINCLUDE=... -DREADME=... -DWORK=... -P
file(READ ${README} readme)
file(MAKE_DIRECTORY ${WORK})
# Found by position, not as a CMake list: the code holds semicolons.
set(number 0)
string(FIND "${readme}" "```c\n" begin)
while(begin GREATER -1)
  math(EXPR begin "${begin} + 5")
  string(SUBSTRING "${readme}" ${begin} -1 readme)
  string(FIND "${readme}" "```" end)
  string(SUBSTRING "${readme}" 0 ${end} code)
  math(EXPR number "${number} + 1")
  set(source ${WORK}/snippet_${number}.c)
  file(WRITE ${source} "${code}")
  execute_process(COMMAND ${COMPILER} -std=c99 -fsyntax-only -Wall -Wextra
                          -Werror -I${INCLUDE} ${source}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "README.md's C snippet ${number} does not compile "
                        "cleanly:\n${code}\n${output}")
  endif()
  string(FIND "${readme}" "```c\n" begin)
endwhile()
if(number EQUAL 0)
  message(FATAL_ERROR "no C snippets in ${README}")
endif()
message(STATUS "${number} C snippets compile")
