# tavrel_add_plugin(<name> <source>...)
#
# Builds a Tavrel plug-in: a loadable module named <name>.so or <name>.dll,
# compiled against the plug-in contract, with only the entry points written
# with TAVREL_PLUGIN_API exported, under their plain names. On ELF the
# plug-in's references bind to its own definitions (-Bsymbolic), so that a
# plug-in calling its own ReFresh never reaches Tavrel's export of that name,
# and its run path ($ORIGIN) finds libraries of its own beside it.
# With MinGW the runtimes are linked in, so the plug-in file stands alone, and
# a plug-in with C++ sources gets a terminate handler that turns a C++
# exception leaving it into the structured exception TAVREL_CXX_EXCEPTION
# (see TavrelPlugin.h): the host survives it.
set_property(GLOBAL PROPERTY TAVREL_PLUGIN_KIT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(tavrel_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE Tavrel::Headers)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(MINGW)
    target_link_options(${name} PRIVATE -static)
    set(cxx_sources ${ARGN})
    list(FILTER cxx_sources INCLUDE REGEX "\\.(cpp|cxx|cc|C|c\\+\\+)$")
    if(cxx_sources)
      get_property(kit GLOBAL PROPERTY TAVREL_PLUGIN_KIT_DIR)
      target_sources(${name} PRIVATE ${kit}/tavrel_plugin_exceptions.cpp)
    endif()
  elseif(NOT WIN32 AND NOT APPLE)
    target_link_options(${name} PRIVATE LINKER:-Bsymbolic)
    # Libraries of the plug-in's own are found beside it in WebPlugins.
    set_property(TARGET ${name} APPEND PROPERTY BUILD_RPATH "$ORIGIN")
    set_property(TARGET ${name} APPEND PROPERTY INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()
