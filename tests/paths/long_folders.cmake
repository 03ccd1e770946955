# Runs the path host from folders of about 300 and 1,100 characters under
# Wine. Wine's CreateProcessW cannot start a program that deep, so the test
# program cannot do it; started from here, the host runs as a user's would.
#   -DEMULATOR=a|b   how to run a Windows program
#   -DPROGRAMS=a|b   the host and the DLLs it needs, copied beside it
#   -DPLUGIN=file    a fixture plug-in (alpha), copied into its WebPlugins
#   -DWORK=dir       where the folders are made
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" programs "${PROGRAMS}")
list(GET programs 0 host)
get_filename_component(host_name ${host} NAME)

file(REMOVE_RECURSE ${WORK})
foreach(length 300 1100)
  set(folder ${WORK}/deep)
  string(LENGTH "${folder}" reached)
  while(reached LESS length)
    string(REPEAT d 100 part)
    set(folder ${folder}/${part})
    string(LENGTH "${folder}" reached)
  endwhile()
  file(MAKE_DIRECTORY ${folder}/WebPlugins)
  file(COPY ${programs} DESTINATION ${folder})
  file(COPY_FILE ${PLUGIN} ${folder}/WebPlugins/alpha.dll)
  execute_process(COMMAND ${emulator} ${folder}/${host_name}
                  OUTPUT_FILE ${WORK}/report.txt ERROR_FILE ${WORK}/errors.txt
                  RESULT_VARIABLE failed)
  file(READ ${WORK}/report.txt report)
  string(REPLACE "\r" "" report "${report}")
  string(CONCAT expected "InitializeTavrel 00000000\nidentifier 00000001\n"
                "alpha loaded\nalpha.GetPluginInfo(268,zeroed)\n")
  if(failed OR NOT report STREQUAL expected)
    file(READ ${WORK}/errors.txt errors)
    message(FATAL_ERROR "host in a folder of ${reached} characters "
            "(exit ${failed}):\n${report}${errors}\nexpected:\n${expected}")
  endif()
  file(REMOVE_RECURSE ${WORK}/deep)
endforeach()
