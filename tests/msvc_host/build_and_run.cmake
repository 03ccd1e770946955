# Builds the MSVC-ABI host and plug-in with clang and lld-link (no C run-time,
# no Windows SDK), links the host against the shipped Tavrel.lib with
# lld-link's default options, and runs it under the emulator beside
# Tavrel.dll. Run as:
# cmake -DCLANG=... -DLLD_LINK=... -DDLLTOOL=... -DBITS=32|64
#       -DINCLUDE=<Tavrel headers>
#       -DLIBRARY=<Tavrel.lib> -DDLL=<Tavrel.dll> -DSOURCE=<this folder>
#       -DWORK=<scratch folder> -DEMULATOR=<"|"-separated>
#       [-DPLUGINS=<"|"-separated MinGW-built plug-ins> -DPLUGIN_DLLS=<the
#        DLLs they import>] -P build_and_run.cmake
# With PLUGINS (64-bit only), the host is cxx_host.c, which meets their C++
# exceptions with __try/__except, in WebPlugins beside it; otherwise host.c
# with the MSVC-ABI plug-in plugin.c.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/WebPlugins)

set(WORK_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)

if(BITS EQUAL 64)
  set(target x86_64-pc-windows-msvc)
  set(machine i386:x86-64)
  # No stdcall decorations on x64: the import names are the plain ones.
  file(READ ${SOURCE}/kernel32.def exports)
  string(REGEX REPLACE "@[0-9]+" "" exports "${exports}")
  file(WRITE ${WORK}/kernel32.def "${exports}")
else()
  set(target i686-pc-windows-msvc)
  set(machine i386)
  file(COPY_FILE ${SOURCE}/kernel32.def ${WORK}/kernel32.def)
endif()
set(compile ${CLANG} --target=${target} -ffreestanding
            -fno-builtin -O1 -Wall -Wextra -Werror -I${SOURCE}/stand_in
            -I${INCLUDE} -c)
run(${DLLTOOL} -m ${machine} -k -d ${WORK}/kernel32.def -l kernel32.lib)
if(PLUGINS)
  # __except needs the language handler, which ntdll.dll exports on x64.
  file(WRITE ${WORK}/ntdll.def "LIBRARY ntdll.dll\nEXPORTS\n  __C_specific_handler\n")
  run(${DLLTOOL} -m ${machine} -d ${WORK}/ntdll.def -l ntdll.lib)
  run(${compile} ${SOURCE}/cxx_host.c -o host.obj)
  run(${LLD_LINK} /entry:entry /subsystem:console /nodefaultlib /out:host.exe
      host.obj ${LIBRARY} kernel32.lib ntdll.lib)
  string(REPLACE "|" ";" plugins "${PLUGINS}")
  string(REPLACE "|" ";" plugin_dlls "${PLUGIN_DLLS}")
  file(COPY ${plugins} DESTINATION ${WORK}/WebPlugins)
  file(COPY ${plugin_dlls} DESTINATION ${WORK})
  set(passed "msvc C\\+\\+ exception host: every check passed")
else()
  run(${compile} ${SOURCE}/host.c -o host.obj)
  run(${compile} ${SOURCE}/plugin.c -o plugin.obj)
  run(${LLD_LINK} /entry:start /subsystem:console /nodefaultlib /out:host.exe
      host.obj ${LIBRARY} kernel32.lib)
  run(${LLD_LINK} /dll /noentry /nodefaultlib /out:WebPlugins/msvc.dll
      plugin.obj)
  set(passed "msvc host: every check passed")
endif()
file(COPY ${DLL} DESTINATION ${WORK})

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${WORK}/host.exe RESULT_VARIABLE failed
                OUTPUT_VARIABLE output ERROR_VARIABLE errors
                WORKING_DIRECTORY ${WORK})
message(STATUS "${output}")
if(failed OR NOT output MATCHES "${passed}")
  message(FATAL_ERROR "the MSVC-ABI host failed (${failed}):\n${output}")
endif()
