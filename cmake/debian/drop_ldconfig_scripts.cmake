# CPack's post-build step for the Debian packages. CPack gives every package
# with a library in /usr/lib a postinst and a postrm that run ldconfig;
# Debian wants the ldconfig trigger instead (the runtime package's control
# files carry it). This repacks each such package without those scripts.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB scripts ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  if(scripts)
    file(REMOVE ${scripts})
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree}
                            ${package}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
