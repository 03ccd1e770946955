# What a Windows binary of Tavrel's carries: a version resource from the
# project's one version number, the image version in its PE header, and, in
# release builds, no debug sections (the static runtimes bring DWARF).
#
# tavrel_windows_binary(<target> <file name> <description> <VFT_DLL|VFT_APP>)
function(tavrel_windows_binary target file description type)
  set(TAVREL_RESOURCE_FILE ${file})
  set(TAVREL_RESOURCE_NAME ${target})
  set(TAVREL_RESOURCE_DESCRIPTION ${description})
  set(TAVREL_RESOURCE_TYPE ${type})
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/RSSFeed/win/version.rc.in ${resource}
                 @ONLY)
  target_sources(${target} PRIVATE ${resource})
  # The PE header's image version. CMake's VERSION property would set it, but
  # on a Linux build machine it also renames an executable and links the
  # plain name to it; and CMake writes its own image version (0.0) after the
  # link options. Link items go after it, and the last one counts.
  target_link_libraries(${target} PRIVATE
    -Wl,--major-image-version,${PROJECT_VERSION_MAJOR}
    -Wl,--minor-image-version,${PROJECT_VERSION_MINOR})
endfunction()

# Release binaries leave their symbols and debug sections behind, and on
# Linux bind their relocations at load time and then make them read-only, as
# Debian links its packages.
function(tavrel_release_binary target)
  target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  if(NOT WIN32)
    target_link_options(${target} PRIVATE
      $<$<CONFIG:Release,MinSizeRel,RelWithDebInfo>:-Wl,-z,relro,-z,now>)
  endif()
endfunction()
