# Content built from sources at build time, in place in the source tree's
# content/ folder where the game reads it.

# Configuration tables: content/tables/<record>.csv -> content/ExcelData/<record>.
set(hb_table_records Levels_table Language_languagetable)
set(hb_table_files)
foreach(record ${hb_table_records})
  set(csv ${CMAKE_SOURCE_DIR}/content/tables/${record}.csv)
  set(table ${CMAKE_SOURCE_DIR}/content/ExcelData/${record})
  add_custom_command(
    OUTPUT ${table}
    COMMAND hopbeat-author table build ${csv} ${table} --record ${record}
    DEPENDS ${csv} hopbeat-author
    COMMENT "Building table ExcelData/${record}"
    VERBATIM)
  list(APPEND hb_table_files ${table})
endforeach()
add_custom_target(content_tables ALL DEPENDS ${hb_table_files})
