# Writes the COMMANDS section of hopbeat-author's man page (a help2man include
# file) from the tool's own --help at every level, so the page lists each
# command with its options as the code defines them.
#   cmake -DPROGRAM=path/to/hopbeat-author -DOUTPUT=file.h2m -P AuthorCommands.cmake

get_filename_component(name ${PROGRAM} NAME)

function(hb_help out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(JOIN " " words ${ARGN})
    message(FATAL_ERROR "${name} ${words} --help failed (${rc})")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names listed under "Subcommands:" in one help text.
function(hb_subcommands out text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  set(inside FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "Subcommands:")
      set(inside TRUE)
    elseif(inside AND line MATCHES "^  ([^ ]+)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(inside AND line STREQUAL "")
      set(inside FALSE)
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Help text as literal troff lines: backslashes doubled, and a line that
# starts with a dot or quote kept from being read as a request.
function(hb_troff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  # The usage line names the program as it was run.
  string(REPLACE "Usage: ${PROGRAM}" "Usage: ${name}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(page "[COMMANDS]\n")
hb_help(top)
hb_subcommands(groups "${top}")
foreach(group ${groups})
  hb_help(group_help ${group})
  hb_subcommands(commands "${group_help}")
  if(NOT commands)
    # A group that is a command itself.
    hb_troff(text "${group_help}")
    string(APPEND page ".SS \"${group}\"\n.nf\n${text}.fi\n")
  endif()
  foreach(command ${commands})
    hb_help(text ${group} ${command})
    hb_troff(text "${text}")
    string(APPEND page ".SS \"${group} ${command}\"\n.nf\n${text}.fi\n")
  endforeach()
endforeach()

file(WRITE ${OUTPUT}.tmp "${page}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
