# Compiles every ```c block of the documents (README.md and docs/*.md) on its
# own, as C99 with -Wall -Wextra and warnings as errors, so that what a reader
# copies compiles cleanly.
# Run as: cmake -DCOMPILER=... -DINCLUDE=... -DDOCUMENTS=<"|"-separated>
#         -DWORK=... -P readme_snippets.cmake
string(REPLACE "|" ";" documents "${DOCUMENTS}")
file(MAKE_DIRECTORY ${WORK})
set(number 0)
foreach(document IN LISTS documents)
  file(READ ${document} text)
  get_filename_component(name ${document} NAME_WE)
  # Found by position, not as a CMake list: the code holds semicolons.
  string(FIND "${text}" "```c\n" begin)
  while(begin GREATER -1)
    math(EXPR begin "${begin} + 5")
    string(SUBSTRING "${text}" ${begin} -1 text)
    string(FIND "${text}" "```" end)
    string(SUBSTRING "${text}" 0 ${end} code)
    math(EXPR number "${number} + 1")
    set(source ${WORK}/${name}_snippet_${number}.c)
    file(WRITE ${source} "${code}")
    execute_process(COMMAND ${COMPILER} -std=c99 -fsyntax-only -Wall -Wextra
                            -Werror -I${INCLUDE} ${source}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(failed)
      message(FATAL_ERROR "${document}'s C snippet ${number} does not "
                          "compile cleanly:\n${code}\n${output}")
    endif()
    string(FIND "${text}" "```c\n" begin)
  endwhile()
endforeach()
if(number EQUAL 0)
  message(FATAL_ERROR "no C snippets in ${documents}")
endif()
message(STATUS "${number} C snippets compile")
