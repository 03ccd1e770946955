# Checks that a built Tavrel exports exactly the fourteen functions, by their
# plain names, and that a Windows build imports system DLLs only; with
# -DPROGRAM=ON, that a Windows program (which carries the library's code)
# exports nothing.
# Run as: cmake -DLIBRARY=... -DFORMAT=elf|pe -DTOOL=nm|objdump [-DPROGRAM=ON]
#         [-DMAJOR=<major version: ELF symbol versions>] -P check_exports.cmake
set(system_dlls kernel32 msvcrt ntdll user32 advapi32)
if(PROGRAM)
  set(expected "")
  # the probe reads its wide-character command line (CommandLineToArgvW)
  list(APPEND system_dlls shell32)
else()
  set(expected
    DeleteRSSFeed FillSheetPage GetLoginInfo GetPluginIdentifier GetRSSContent
    GetRSSFeedInfo InitializeTavrel ParseFinalURL ReFresh SetCallbackInterface
    SetLoginInfo SetRSSFeedInfo StartTavrel UninitializeTavrel)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../module_symbols.cmake)
module_symbols(${LIBRARY} ${FORMAT} ${TOOL} exported imported)
set(names "")
foreach(name IN LISTS exported)
  # Every ELF export belongs to the version node of libTavrel.so.1.
  if(FORMAT STREQUAL "elf")
    if(NOT name MATCHES "^([^@]+)@@TAVREL_${MAJOR}$")
      message(FATAL_ERROR "${LIBRARY}: ${name} is not in version TAVREL_${MAJOR}")
    endif()
    set(name ${CMAKE_MATCH_1})
  endif()
  list(APPEND names ${name})
endforeach()
string(REPLACE ";" "|" system_dlls "${system_dlls}")
foreach(dll IN LISTS imported)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "^(${system_dlls})\\.dll$")
    message(FATAL_ERROR "${LIBRARY} imports ${dll}")
  endif()
endforeach()

# The words only tools put to the platform's reasons stay out of the library.
if(NOT PROGRAM)
  file(STRINGS ${LIBRARY} words
       REGEX "a C\\+\\+ exception|unknown dlopen failure|exception 0x")
  if(words)
    message(FATAL_ERROR "${LIBRARY} holds a tool's words: ${words}")
  endif()
endif()

list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports of ${LIBRARY}:\n  ${names}\nexpected:\n  ${expected}")
endif()
message(STATUS "${LIBRARY} exports exactly the names expected: ${expected}")
