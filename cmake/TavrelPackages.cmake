# The packages CPack makes of the install components: run `cpack` in the
# build folder; they land in <build>/packages. Only for Tavrel's own build: a
# parent project has its own packaging.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME tavrel)
set(CPACK_PACKAGE_VENDOR "The Tavrel developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# The first line of each is the package's summary; CPack indents the rest.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "switchboard between an RSS feed host and its plug-ins
Tavrel loads the feed plug-ins of a host application from the WebPlugins
folder beside its executable, routes each per-feed call to the plug-in
whose address key occurs in the feed's address, and broadcasts host-wide
calls to all of them.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "development files for Tavrel hosts and plug-ins
Headers for hosts and plug-ins, the CMake package with
tavrel_add_plugin(), the pkg-config file and example plug-ins and host.")
set(CPACK_COMPONENT_PROBE_DESCRIPTION
    "shows what Tavrel makes of a plug-in folder
It lists the plug-ins Tavrel accepts and the files it skips, routes sample
addresses, calls entry points and checks plug-in files against the
contract, in a child process that survives a crashing plug-in.")

if(WIN32)
  # One SDK archive: library, import libraries, headers, probe, examples.
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME Tavrel-${PROJECT_VERSION}-win64-sdk)
  else()
    set(CPACK_PACKAGE_FILE_NAME Tavrel-${PROJECT_VERSION}-win32-sdk)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAVREL_PACKAGE_MAINTAINER})
  if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
    # Debian's name for the target, not the build machine's (CPack's guess).
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE}
                            -qDEB_HOST_ARCH
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # Dependencies are read off the binaries (dpkg-shlibdeps); the -dev package
  # needs the library of its own version.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${TAVREL_DEB_RUNTIME})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  # A shlibs file for packages built against the library, and the ldconfig
  # trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  # The ldconfig trigger, not maintainer scripts that run ldconfig (which
  # CPack writes for any library in /usr/lib and the post-build step takes
  # out again).
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
  set(CPACK_POST_BUILD_SCRIPTS
      ${PROJECT_SOURCE_DIR}/cmake/debian/drop_ldconfig_scripts.cmake)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${TAVREL_DEB_DEVELOPMENT})
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PROBE_PACKAGE_NAME ${TAVREL_DEB_PROBE})
  set(CPACK_DEBIAN_PROBE_PACKAGE_SECTION devel)
endif()

include(CPack)
cpack_add_component(Runtime DISPLAY_NAME "Tavrel library")
cpack_add_component(Development DISPLAY_NAME "Tavrel development files"
                    DEPENDS Runtime)
cpack_add_component(Probe DISPLAY_NAME "tavrel-probe")
