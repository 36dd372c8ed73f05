# The programs built from the shipped layers (bin/, shipped-test-bin/) are reproducible: the same commit gives the
# same bytes wherever its source and build folders lie and whenever it is built (scripts/check-reproducible
# shows it). They carry no debugging information: that is kept beside each, in <program>.debug.
#
# - Folders: the source folder is written as /tavo-setup and the build folder as /tavo-setup/build (the later map
#   wins, and the presets' build folders lie inside the source folder), in __FILE__, __builtin_FILE and the
#   debugging information alike. The layers' include roots are links in the build folder, so both are needed.
# - Time: the Windows linker stamps no time (--no-insert-timestamp), and objcopy, which writes the current time
#   into every PE header it writes, takes SOURCE_DATE_EPOCH=0 instead. The PE checksum and the ELF build-id are
#   computed from the contents. The sources' order is the sorted order of tavo_collect_sources' globs.
# - The program keeps a .gnu_debuglink: the debug file's name and its CRC-32. Since the debug file is built as
#   reproducibly as the program, the CRC is too; a debugger finds the file beside the program by it.
# The test builds of the layers are left as they are: their messages name the real files.

set(TAVO_REPRODUCIBLE_SOURCE_NAME /tavo-setup)
set(TAVO_REPRODUCIBLE_BUILD_NAME /tavo-setup/build)

# Compiles `target` reproducibly and with debugging information (the Windows preset's Release has none; it does
# not change the code generated).
function(tavo_reproducible_compile target)
  get_target_property(done ${target} TAVO_REPRODUCIBLE)
  if(done)
    return()
  endif()
  set_property(TARGET ${target} PROPERTY TAVO_REPRODUCIBLE TRUE)
  # CXX only: windres takes none of these.
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-g>
    $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=${TAVO_REPRODUCIBLE_SOURCE_NAME}>
    $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=${TAVO_REPRODUCIBLE_BUILD_NAME}>)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(TARGET ${link} AND link MATCHES "^tavo_")
      tavo_reproducible_compile(${link})
    endif()
  endforeach()
endfunction()

# Called for every program that tavo_program links: one linking the shipped layers is built reproducibly, its
# debugging information moved into <program>.debug beside it. The test build's programs are left alone.
function(tavo_reproducible_program target)
  get_target_property(links ${target} LINK_LIBRARIES)
  foreach(link IN LISTS links)
    if(link MATCHES "^tavo_.*_test$")
      return()
    endif()
  endforeach()
  tavo_reproducible_compile(${target})
  if(WIN32)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  endif()
  set(program $<TARGET_FILE:${target}>)
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${program} ${program}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${program}.debug ${program}
    VERBATIM)
endfunction()
