# Lays out the plug-in folders the probe tests scan, from the fixture
# and example plug-ins. Run as: cmake -DBIN=<test bin dir> -DSUFFIX=.so|.dll
# -DFAILING=<fixture that ends a scan> -DEXAMPLES=<built examples>
# -DPYTHON=<python3> -P make_scenarios.cmake
# Writes the byte value at offset of file, in place.
function(patch_byte file offset value)
  execute_process(COMMAND sh -c "printf '\\${value}' | dd of='${file}' bs=1 seek=${offset} conv=notrunc status=none"
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Makes file, a copy of a plug-in, claim the other word size: an ELF file's
# class, a PE file's machine (i386 and x86-64 differ in both bytes).
function(flip_word_size file)
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    file(READ ${file} class OFFSET 4 LIMIT 1 HEX)
    if(class STREQUAL "02")
      patch_byte(${file} 4 001)
    else()
      patch_byte(${file} 4 002)
    endif()
    return()
  endif()
  file(READ ${file} pe_offset OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_offset ${pe_offset})
  math(EXPR machine_offset "0x${pe_offset} + 4")
  file(READ ${file} machine OFFSET ${machine_offset} LIMIT 2 HEX)
  math(EXPR high_offset "${machine_offset} + 1")
  if(machine STREQUAL "6486")
    patch_byte(${file} ${machine_offset} 114) # 0x4C
    patch_byte(${file} ${high_offset} 001)
  else()
    patch_byte(${file} ${machine_offset} 144) # 0x64
    patch_byte(${file} ${high_offset} 206)    # 0x86
  endif()
endfunction()

function(lay_out folder)
  set(dir ${BIN}/${folder})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 name)
    list(GET parts 1 fixture)
    if(fixture STREQUAL "text")
      file(WRITE ${dir}/${name}${SUFFIX} "not a library\n")
    elseif(fixture STREQUAL "fifo")
      execute_process(COMMAND mkfifo ${dir}/${name}${SUFFIX}
                      COMMAND_ERROR_IS_FATAL ANY)
    elseif(fixture STREQUAL "truncated")
      # The start of a real plug-in: its headers promise more than the file
      # holds, and the loader reads past its end.
      file(COPY_FILE ${BIN}/fixtures/alpha${SUFFIX} ${dir}/${name}${SUFFIX})
      execute_process(COMMAND truncate -s 1000 ${dir}/${name}${SUFFIX}
                      COMMAND_ERROR_IS_FATAL ANY)
    elseif(fixture STREQUAL "other_word_size")
      file(COPY_FILE ${BIN}/fixtures/beta${SUFFIX} ${dir}/${name}${SUFFIX})
      flip_word_size(${dir}/${name}${SUFFIX})
    elseif(fixture STREQUAL "directory")
      file(MAKE_DIRECTORY ${dir}/${name}${SUFFIX})
    elseif(fixture MATCHES "^example:(.*)")
      file(COPY_FILE ${EXAMPLES}/${CMAKE_MATCH_1}${SUFFIX} ${dir}/${name}${SUFFIX})
    else()
      file(COPY_FILE ${BIN}/fixtures/${fixture}${SUFFIX} ${dir}/${name}${SUFFIX})
    endif()
  endforeach()
endfunction()

lay_out(probe-mixed 1_alpha=alpha 2_beta=beta 3_headless=headless
        4_notes=text 5_picky=picky 6_extra=directory 7_delta=delta
        8_gamma=gamma 9_failing=${FAILING})
lay_out(probe-lint 1_alpha=alpha 2_beta=beta 3_catchall=catchall
        4_delta=delta 5_gamma=gamma 6_fullkeys=fullkeys)
lay_out(probe-examples news=example:news podcast=example:podcast)
lay_out(probe-truncated 1_alpha=alpha 2_truncated=truncated 3_beta=beta)
lay_out(probe-hanging 1_alpha=alpha 2_hanger=hanger)
lay_out(probe-faulting 1_alpha=alpha 2_faulter=faulter 3_beta=beta)
lay_out(probe-word-size 1_alpha=alpha 2_other=other_word_size)
lay_out(probe-throwing 1_thrower=kit_refresh_thrower)
lay_out(probe-info-throwing 1_alpha=alpha 2_thrower=kit_thrower)
lay_out(probe-near-miss)
foreach(name podcast.SO libnews.so.1 libnews.so.1.2 libnews.so.1.2.3 news.dll.2
        news.dll.2.0 news.dll.2.0.1 win.dll linux.so notes.txt)
  file(COPY_FILE ${BIN}/fixtures/alpha${SUFFIX} ${BIN}/probe-near-miss/${name})
endforeach()
# A plug-in and the library of its own that it imports, by the name its
# import records (versioned on Linux).
lay_out(probe-dependency 1_dependent=dependent)
if(SUFFIX STREQUAL ".dll")
  set(helper plugin_helper.dll)
else()
  set(helper plugin_helper.so.1)
endif()
file(COPY_FILE ${BIN}/fixtures/${helper} ${BIN}/probe-dependency/${helper})
lay_out(probe-empty)
if(NOT SUFFIX STREQUAL ".dll")
  # A loadable plug-in with 65,534 relocation sections each spanning the
  # file, a sparse file of 3 GB, and a Windows DLL's headers named .so.
  lay_out(probe-hostile)
  set(hostile ${BIN}/probe-hostile)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/hostile_files.py
                          sections ${BIN}/fixtures/alpha.so
                          ${hostile}/many_sections.so
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND truncate -s 3G ${hostile}/sparse.so
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/hostile_files.py
                          pe ${hostile}/windows.so
                  COMMAND_ERROR_IS_FATAL ANY)
  lay_out(probe-fifo 1_alpha=alpha 2_fifo=fifo)
  lay_out(probe-selfcall 1_alpha=alpha 2_selfcall=selfcall_plain)
endif()
file(WRITE ${BIN}/probe-examples/news.conf "edition=weekend\n")
