# What `cmake --install` puts where, in three components, and the packages
# CPack makes of them:
#   Runtime      the shared library (libTavrel.so.1, Tavrel.dll)
#   Development  headers, link libraries, the CMake and pkg-config files, the
#                toolchain file and the examples
#   Probe        tavrel-probe and its manual page
# On Linux: the Debian packages libtavrel1, libtavrel-dev and tavrel-probe.
# On Windows: one SDK .zip with everything.
include(CMakePackageConfigHelpers)

set(TAVREL_PACKAGE_MAINTAINER
    "The Tavrel developers <maintainers@tavrel.invalid>"
    CACHE STRING "Maintainer named in the Debian packages")

# Compresses file to file.gz as Debian wants documentation: at the highest
# level, with no name or time inside, so the same text gives the same bytes.
function(tavrel_gzip file)
  execute_process(COMMAND gzip -9nkf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(TAVREL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tavrel)
set(TAVREL_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/tavrel/examples)

install(TARGETS Tavrel TavrelHeaders EXPORT TavrelTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
                NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES RSSFeed/include/Tavrel.h RSSFeed/include/TavrelPlugin.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
if(WIN32)
  install(FILES ${TAVREL_DEF_FILE} ${TAVREL_MSVC_IMPORT_LIBRARY}
          DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

# The CMake package: find_package(Tavrel) from the installed tree.
install(EXPORT TavrelTargets NAMESPACE Tavrel:: DESTINATION ${TAVREL_CMAKE_DIR}
        COMPONENT Development)
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/TavrelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/TavrelConfig.cmake cmake/TavrelPlugin.cmake
              cmake/tavrel_plugin_exceptions.cpp cmake/i686-w64-mingw32.cmake
              cmake/x86_64-w64-mingw32.cmake cmake/TavrelMinGW.cmake
              cmake/aarch64-linux-gnu.cmake
              ${PROJECT_BINARY_DIR}/TavrelConfigVersion.cmake
        DESTINATION ${TAVREL_CMAKE_DIR} COMPONENT Development)

# The pkg-config file. The Windows SDK is an archive unpacked anywhere: its
# file finds the tree it lies in. On Linux it names the prefix it is
# installed to, written when it is installed (cmake --install --prefix, or
# /usr in the packages); pkg-config's PKG_CONFIG_SYSROOT_DIR serves a tree
# unpacked elsewhere.
if(WIN32)
  file(RELATIVE_PATH relative_prefix
       /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" relative_prefix ${relative_prefix})
  set(TAVREL_PC_PREFIX "\${pcfiledir}/${relative_prefix}")
  # MinGW's own import library, by its file name: under -static, -lTavrel
  # looks only for static-library names (and may take Tavrel.lib, which is
  # made for MSVC-ABI linkers).
  set(TAVREL_PC_LIBS "-L\${libdir} -l:libTavrel.dll.a")
  set(TAVREL_PC_PLUGIN_CFLAGS "-fvisibility=hidden")
  set(TAVREL_PC_PLUGIN_LDFLAGS "-shared -static")
  set(TAVREL_PC_PLUGIN_EXTRA
      "plugin_cxx_source=\${libdir}/cmake/Tavrel/tavrel_plugin_exceptions.cpp")
else()
  # Left for the install step to fill in.
  set(TAVREL_PC_PREFIX "@TAVREL_PC_PREFIX@")
  set(TAVREL_PC_LIBS "-L\${libdir} -lTavrel")
  set(TAVREL_PC_PLUGIN_CFLAGS "-fPIC -fvisibility=hidden")
  set(TAVREL_PC_PLUGIN_LDFLAGS "-shared -Wl,-Bsymbolic -Wl,-rpath,$ORIGIN")
  set(TAVREL_PC_PLUGIN_EXTRA "")
endif()
configure_file(cmake/tavrel.pc.in ${PROJECT_BINARY_DIR}/tavrel.pc.in @ONLY)
# Staged in a folder of each destination's own, as installs to several
# prefixes may run at once.
install(CODE "
  set(TAVREL_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(staged ${PROJECT_BINARY_DIR}/pkgconfig/\${destination}/tavrel.pc)
  configure_file(${PROJECT_BINARY_DIR}/tavrel.pc.in \${staged} @ONLY)
  file(INSTALL \${staged} DESTINATION
       \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\")"
  COMPONENT Development)

# The examples, as a project of their own that builds against the package.
install(DIRECTORY examples/ DESTINATION ${TAVREL_EXAMPLES_DIR}
        COMPONENT Development)

if(TARGET tavrel-probe)
  install(TARGETS tavrel-probe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT Probe)
  set(manual ${TAVREL_PROBE_MANUAL})
  if(NOT WIN32)
    tavrel_gzip(${manual})
    set(manual ${manual}.gz)
  endif()
  install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT Probe)
endif()

# Licence and changes: Debian wants them in each package's own folder.
set(TAVREL_DEB_RUNTIME libtavrel${PROJECT_VERSION_MAJOR})
set(TAVREL_DEB_DEVELOPMENT libtavrel-dev)
set(TAVREL_DEB_PROBE tavrel-probe)
if(WIN32)
  install(FILES LICENSE CHANGELOG.md README.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
  install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
          COMPONENT Runtime)
else()
  # Each package's changelog.gz, in Debian's format, points to CHANGELOG.md.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog)
  file(WRITE ${changelog}
       "tavrel (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
       "  * Tavrel ${PROJECT_VERSION}. The changes are listed in CHANGELOG.md\n"
       "    in the libtavrel-dev package and the sources.\n\n"
       " -- ${TAVREL_PACKAGE_MAINTAINER}  ${date}\n")
  tavrel_gzip(${changelog})
  foreach(component Runtime Development Probe)
    string(TOUPPER ${component} upper)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${TAVREL_DEB_${upper}})
    install(FILES LICENSE DESTINATION ${docdir} RENAME copyright
            COMPONENT ${component})
    install(FILES ${changelog}.gz DESTINATION ${docdir} COMPONENT ${component})
  endforeach()
  install(FILES CHANGELOG.md README.md DESTINATION
          ${CMAKE_INSTALL_DATADIR}/doc/${TAVREL_DEB_DEVELOPMENT}
          COMPONENT Development)
  install(DIRECTORY docs/ DESTINATION
          ${CMAKE_INSTALL_DATADIR}/doc/${TAVREL_DEB_DEVELOPMENT}/docs
          COMPONENT Development)
endif()

include(cmake/TavrelPackages.cmake)
