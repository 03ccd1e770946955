# module_symbols(FILE FORMAT TOOL EXPORTS IMPORTS): the names a shared module
# (or program) exports, sorted, into EXPORTS, and for PE the DLLs it imports
# into IMPORTS. FORMAT is elf (TOOL: nm; ELF names keep their symbol version,
# as in "ReFresh@@TAVREL_1") or pe (TOOL: objdump).
function(module_symbols file format tool exports imports)
  set(names "")
  set(dlls "")
  if(format STREQUAL "elf")
    execute_process(COMMAND ${tool} -D --defined-only --format=posix ${file}
                    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    string(REGEX MATCHALL "(^|\n)[^ \n]+ [TtWwVvUuDdBbRri]" entries
           "${listing}")
    foreach(entry IN LISTS entries)
      string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" name "${entry}")
      list(APPEND names ${name})
    endforeach()
  else()
    execute_process(COMMAND ${tool} -p ${file}
                    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    # The export name table: lines "\t[   n] Name".
    string(REPLACE ";" "," listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      if(line MATCHES "^\t\\[ *[0-9]+\\] ([^ ]+)$")
        list(APPEND names ${CMAKE_MATCH_1})
      elseif(line MATCHES "DLL Name: (.+)$")
        list(APPEND dlls ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endif()
  if(failed)
    message(FATAL_ERROR "${tool} failed on ${file}")
  endif()
  list(SORT names)
  set(${exports} "${names}" PARENT_SCOPE)
  set(${imports} "${dlls}" PARENT_SCOPE)
endfunction()
