# Puts the built Tavrel where a user gets it from, then builds two consumers
# against it and runs their hosts: the CMake project in consumer/
# (find_package, tavrel_add_plugin) and the Makefile in makefile/ (pkg-config
# alone). Run as:
# cmake -DMODE=install|package -DBUILD=<Tavrel build> -DWORK=<scratch dir>
#       -DSOURCE=<this folder> -DCC=<C compiler> -DOBJDUMP=<objdump>
#       [-DTOOLCHAIN=<toolchain file's name in the package>] [-DWINDOWS=ON]
#       [-DEMULATOR=<"|"-separated>] [-DDEB_ARCH=<a cross build's Debian
#       architecture>] [-DSANITIZE=ON] -P run_install_test.cmake
#   install: cmake --install into a fresh prefix.
#   package: the packages cpack makes, unpacked (dpkg-deb -x, unzip); on Linux
#            as root, also installed with dpkg -i, then removed again.
#   system:  against the Tavrel installed in the system (the package mode's
#            second half).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "|" ";" emulator "${EMULATOR}")
if(WINDOWS)
  set(exe .exe)
  set(plugin .dll)
else()
  set(exe "")
  set(plugin .so)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../run_command.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../module_symbols.cmake)

function(expect_host_output host)
  get_filename_component(folder ${host} DIRECTORY)
  execute_process(COMMAND ${emulator} ${host} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output
                  WORKING_DIRECTORY ${folder})
  message(STATUS "${host}:\n${output}")
  if(failed OR NOT output MATCHES "host reached the plug-in through Tavrel")
    message(FATAL_ERROR "${host} failed (${failed}):\n${output}")
  endif()
endfunction()

function(expect_stripped file)
  if(WINDOWS)
    run(${OBJDUMP} -h ${file})
  else()
    run(readelf -S ${file})
  endif()
  if(output MATCHES "\\.(debug_|symtab)")
    message(FATAL_ERROR "${file} is not stripped:\n${output}")
  endif()
endfunction()

# Builds and runs both consumers against the Tavrel in prefix; an empty
# prefix means the system's own folders.
function(consume prefix name)
  set(consumer ${WORK}/${name}-cmake)
  set(configure -S ${SOURCE}/consumer -B ${consumer} -DCMAKE_BUILD_TYPE=Release)
  if(prefix)
    list(APPEND configure -DCMAKE_PREFIX_PATH=${prefix})
  endif()
  if(TOOLCHAIN)
    # The toolchain file installed with the package, as a host author uses it.
    file(GLOB_RECURSE toolchain ${prefix}/${TOOLCHAIN})
    list(APPEND configure -DCMAKE_TOOLCHAIN_FILE=${toolchain})
  endif()
  if(SANITIZE)
    # A sanitized Tavrel needs the sanitizer runtime in the host too.
    set(flags -fsanitize=address,undefined)
    list(APPEND configure -DCMAKE_C_FLAGS=${flags} -DCMAKE_CXX_FLAGS=${flags}
         -DCMAKE_EXE_LINKER_FLAGS=${flags} -DCMAKE_MODULE_LINKER_FLAGS=${flags})
  endif()
  run(${CMAKE_COMMAND} ${configure})
  run(${CMAKE_COMMAND} --build ${consumer})
  expect_host_output(${consumer}/host${exe})

  # The Makefile consumer, through the package's pkg-config file.
  set(made ${WORK}/${name}-make)
  file(COPY ${SOURCE}/makefile/ ${SOURCE}/consumer/selfcall_plugin.c
       DESTINATION ${made})
  set(make_env PKG_CONFIG_PATH=)
  if(prefix)
    file(GLOB_RECURSE pc_file ${prefix}/tavrel.pc)
    get_filename_component(pc_dir "${pc_file}" DIRECTORY)
    # Only the package's own file, not the build machine's.
    set(make_env PKG_CONFIG_LIBDIR=${pc_dir})
    if(SYSROOT)
      # A package's file names /usr: unpacked elsewhere, pkg-config is told.
      list(APPEND make_env PKG_CONFIG_SYSROOT_DIR=${SYSROOT})
    endif()
    run(env ${make_env} pkg-config --variable=libdir tavrel)
    string(STRIP "${output}" libdir)
  endif()
  set(host_ldflags "")
  if(WINDOWS)
    set(host_ldflags -static)
  elseif(prefix)
    set(host_ldflags -Wl,-rpath,${libdir})
  endif()
  set(make_args CC=${CC} PLUGIN=${plugin} EXE=${exe})
  if(SANITIZE)
    list(APPEND make_args "CFLAGS=-O1 -fsanitize=address,undefined")
    string(APPEND host_ldflags " -fsanitize=address,undefined")
  endif()
  run(env ${make_env} make -C ${made} ${make_args}
      "HOST_LDFLAGS=${host_ldflags}")
  if(WINDOWS)
    file(GLOB dll ${prefix}/bin/Tavrel.dll)
    file(COPY ${dll} DESTINATION ${made})
  else()
    run(readelf -d ${made}/host)
    if(NOT output MATCHES "NEEDED\\)[^\n]*\\[libTavrel\\.so\\.1\\]")
      message(FATAL_ERROR "the host does not record libTavrel.so.1:\n${output}")
    endif()
    # Libraries of the plug-in's own are looked for beside it.
    run(readelf -d ${made}/WebPlugins/selfcall${plugin})
    if(NOT output MATCHES "RUNPATH\\)[^\n]*\\[\\$ORIGIN\\]")
      message(FATAL_ERROR "the plug-in's run path is not $ORIGIN:\n${output}")
    endif()
  endif()
  expect_host_output(${made}/host${exe})
  if(WINDOWS)
    module_symbols(${made}/WebPlugins/selfcall${plugin} pe ${OBJDUMP} names
                   imports)
  else()
    module_symbols(${made}/WebPlugins/selfcall${plugin} elf nm names imports)
  endif()
  if(NOT names STREQUAL "GetPluginInfo;GetRSSContent;ReFresh")
    message(FATAL_ERROR "the plug-in built with the pkg-config flags exports "
                        "${names}, not its three entry points")
  endif()
endfunction()

if(MODE STREQUAL "system")
  consume("" system)
  return()
endif()

if(MODE STREQUAL "install")
  set(prefix ${WORK}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
  consume(${prefix} installed)
  return()
endif()

# The packages.
run(cpack --config ${BUILD}/CPackConfig.cmake -B ${WORK}/packages)
set(root ${WORK}/unpacked)
file(MAKE_DIRECTORY ${root})
if(WINDOWS)
  file(GLOB archive ${WORK}/packages/*.zip)
  run(unzip -q ${archive} -d ${root})
  file(GLOB prefix ${root}/*)
  foreach(file bin/Tavrel.dll bin/tavrel-probe.exe lib/Tavrel.lib
               lib/libTavrel.dll.a lib/Tavrel.def include/Tavrel.h
               include/TavrelPlugin.h lib/cmake/Tavrel/TavrelConfig.cmake
               lib/cmake/Tavrel/${TOOLCHAIN} lib/pkgconfig/tavrel.pc
               share/tavrel/examples/CMakeLists.txt)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "the SDK archive lacks ${file}")
    endif()
  endforeach()
  expect_stripped(${prefix}/bin/Tavrel.dll)
  expect_stripped(${prefix}/bin/tavrel-probe.exe)
  consume(${prefix} unzipped)
  return()
endif()

file(GLOB debs ${WORK}/packages/*.deb)
set(names "")
foreach(deb IN LISTS debs)
  run(dpkg-deb -f ${deb} Package Architecture Depends)
  message(STATUS "${deb}:\n${output}")
  string(REGEX MATCH "Package: ([^\n]+)" found "${output}")
  list(APPEND names ${CMAKE_MATCH_1})
  set(control_${CMAKE_MATCH_1} "${output}")
  if(DEB_ARCH AND NOT output MATCHES "Architecture: ${DEB_ARCH}\n")
    message(FATAL_ERROR "${deb} is not for ${DEB_ARCH}")
  endif()
  run(dpkg-deb -x ${deb} ${root})
endforeach()
list(SORT names)
if(NOT names STREQUAL "libtavrel-dev;libtavrel1;tavrel-probe")
  message(FATAL_ERROR "packages made: ${names}")
endif()
if(NOT control_libtavrel1 MATCHES "Depends: [^\n]*libc6"
   OR NOT control_libtavrel-dev MATCHES "Depends: [^\n]*libtavrel1 \\(= "
   OR NOT control_tavrel-probe MATCHES "Depends: [^\n]*libstdc\\+\\+6")
  message(FATAL_ERROR "dependencies not as expected")
endif()
file(GLOB_RECURSE library ${root}/usr/lib*/libTavrel.so.1.*)
expect_stripped(${library})
expect_stripped(${root}/usr/bin/tavrel-probe)
file(GLOB_RECURSE pc_file ${root}/tavrel.pc)
file(STRINGS ${pc_file} pc_prefix REGEX "^prefix=")
if(NOT pc_prefix STREQUAL "prefix=/usr")
  message(FATAL_ERROR "the package's tavrel.pc says ${pc_prefix}, not /usr")
endif()
set(SYSROOT ${root})
consume(${root}/usr unpacked)
unset(SYSROOT)

# Debian's own checks of the packages, pedantic ones included.
find_program(LINTIAN lintian REQUIRED)
execute_process(COMMAND ${LINTIAN} --pedantic ${debs} OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
message(STATUS "lintian:\n${output}")
if(output MATCHES "(^|\n)[EWP]: ")
  message(FATAL_ERROR "lintian finds faults in the packages")
endif()

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE machine
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT control_libtavrel1 MATCHES "Architecture: ${machine}\n")
  message(STATUS "packages for another processor are not installed here")
  return()
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE user)
if(NOT user MATCHES "^0")
  message(STATUS "not root: the packages are not installed with dpkg -i")
  return()
endif()
execute_process(COMMAND dpkg-query -W -f=\${Status} libtavrel1
                OUTPUT_VARIABLE status ERROR_QUIET)
if(status MATCHES "installed")
  message(STATUS "libtavrel1 is installed already: left as it is")
  return()
endif()
# Installed as a user installs them; removed again whatever the consumers do.
run(dpkg -i ${debs})
execute_process(COMMAND ${CMAKE_COMMAND} -DMODE=system -DBUILD=${BUILD}
                        -DWORK=${WORK}/system -DSOURCE=${SOURCE} -DCC=${CC}
                        -DOBJDUMP=${OBJDUMP} -P ${CMAKE_CURRENT_LIST_FILE}
                RESULT_VARIABLE failed)
run(dpkg --purge tavrel-probe libtavrel-dev libtavrel1)
if(failed)
  message(FATAL_ERROR "the consumers failed against the installed packages")
endif()
