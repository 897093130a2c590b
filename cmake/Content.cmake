# The content tree the build's programs and tests read: ${HB_CONTENT_DIR}.
# It overlays the generated files (tables, music) on the checkout's content/,
# so nothing is ever written into the checkout: the sources are symbolic links
# into content/ (edits to a scene show at once, new files in a linked folder
# too), the generated files are real files of this build folder only.
#
# content/ExcelData and a clip beside its recipe (Music/<name>.ogg or .wav
# next to Music/<name>.json) are what older builds wrote into the checkout; they are
# never linked, so a stale copy cannot hide a fresh one.

set(HB_CONTENT_SOURCE ${CMAKE_SOURCE_DIR}/content)
set(HB_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
# Folders that hold generated files beside sources: made real, their sources
# linked one by one.
set(hb_content_mixed Music)
set(hb_content_generated ExcelData)

function(hb_link_content_entries source_dir dest_dir)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*)
  file(MAKE_DIRECTORY ${dest_dir})
  foreach(entry ${entries})
    set(dest ${dest_dir}/${entry})
    string(REGEX REPLACE "\\.(wav|ogg)$" ".json" recipe "${entry}")
    if(entry IN_LIST hb_content_generated OR (entry MATCHES "\\.(wav|ogg)$" AND EXISTS ${source_dir}/${recipe}))
      continue()
    elseif(entry IN_LIST hb_content_mixed AND IS_DIRECTORY ${source_dir}/${entry})
      if(IS_SYMLINK ${dest})
        file(REMOVE ${dest})
      endif()
      hb_link_content_entries(${source_dir}/${entry} ${dest})
    elseif(NOT IS_SYMLINK ${dest} AND NOT EXISTS ${dest})
      file(CREATE_LINK ${source_dir}/${entry} ${dest} SYMBOLIC)
    endif()
  endforeach()
  # A source removed since the last configure leaves a dangling link.
  file(GLOB made LIST_DIRECTORIES true ${dest_dir}/*)
  foreach(link ${made})
    if(IS_SYMLINK ${link} AND NOT EXISTS ${link})
      file(REMOVE ${link})
    endif()
  endforeach()
endfunction()
hb_link_content_entries(${HB_CONTENT_SOURCE} ${HB_CONTENT_DIR})
file(MAKE_DIRECTORY ${HB_CONTENT_DIR}/ExcelData)
# The build's programs find this tree through a file beside them (an
# installed game finds its own; see Install.cmake).
file(WRITE ${CMAKE_BINARY_DIR}/content-root.txt "${HB_CONTENT_DIR}\n")

# Configuration tables: content/tables/<record>.csv -> ExcelData/<record>.
set(hb_table_records Levels_table Language_languagetable)
set(hb_table_files)
foreach(record ${hb_table_records})
  set(csv ${HB_CONTENT_SOURCE}/tables/${record}.csv)
  set(table ${HB_CONTENT_DIR}/ExcelData/${record})
  add_custom_command(
    OUTPUT ${table}
    COMMAND hopbeat-author table build ${csv} ${table} --record ${record}
    DEPENDS ${csv} hopbeat-author
    COMMENT "Building table ExcelData/${record}"
    VERBATIM)
  list(APPEND hb_table_files ${table})
endforeach()
add_custom_target(content_tables ALL DEPENDS ${hb_table_files})
