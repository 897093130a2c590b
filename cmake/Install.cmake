# Installing like other Linux software: `cmake --install` into any prefix, and
# a Debian package of the same tree through CPack (scripts/package.sh).
#
#   bin/hopbeat, bin/hopbeat-author
#   share/hopbeat/                      the content: sources and generated files
#   share/applications/, share/metainfo/, share/icons/hicolor/*/apps/
#   share/man/man6/hopbeat.6.gz, share/man/man1/hopbeat-author.1.gz
#
# Per-user data never goes here: the game writes only under XDG data.

include(GNUInstallDirs)

set(HB_APP_ID org.hopbeat.Hopbeat)
set(HB_RELEASE_DATE 2026-12-25)
set(HB_CONTENT_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/hopbeat)

# The installed game finds its content relative to itself, so an installed
# tree works from any prefix and can be moved as a whole.
file(RELATIVE_PATH hb_content_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/hopbeat)
target_compile_definitions(hopbeat PRIVATE HOPBEAT_INSTALLED_CONTENT="${hb_content_from_bin}" HOPBEAT_APP_ID="${HB_APP_ID}")

# The icon is drawn by the build at the sizes desktop themes look up.
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
add_executable(hopbeat-icon ${CMAKE_SOURCE_DIR}/tools/icon/hopbeat-icon.cpp)
target_include_directories(hopbeat-icon SYSTEM PRIVATE ${STB_INCLUDE_DIR})
set(HB_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(hb_icon_files)
foreach(size ${HB_ICON_SIZES})
  set(dir ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps)
  set(png ${dir}/${HB_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND hopbeat-icon ${size} ${png}
    DEPENDS hopbeat-icon
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND hb_icon_files ${png})
endforeach()
add_custom_target(hopbeat_icons ALL DEPENDS ${hb_icon_files})

# Man pages: the options come from each program's --help, so they cannot drift
# from the code; the rest is written by hand in packaging/man/*.h2m.
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)
set(hb_man_files)
foreach(page IN ITEMS "hopbeat 6" "hopbeat-author 1")
  separate_arguments(page)
  list(GET page 0 program)
  list(GET page 1 section)
  set(include ${CMAKE_SOURCE_DIR}/packaging/man/${program}.h2m)
  set(man ${CMAKE_BINARY_DIR}/man/${program}.${section})
  set(more_includes)
  set(commands)
  if(program STREQUAL "hopbeat-author")
    # Its commands, each with its options.
    set(commands ${CMAKE_BINARY_DIR}/man/${program}-commands.h2m)
    add_custom_command(
      OUTPUT ${commands}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOUTPUT=${commands}
              -P ${CMAKE_SOURCE_DIR}/cmake/AuthorCommands.cmake
      DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/AuthorCommands.cmake
      VERBATIM)
    set(more_includes --include=${commands})
  endif()
  add_custom_command(
    OUTPUT ${man} ${man}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    # Run from PATH so that the usage lines name the program, not a build path.
    COMMAND ${CMAKE_COMMAND} -E env PATH=$<TARGET_FILE_DIR:${program}>:/usr/bin:/bin
            ${HELP2MAN} --no-info --section=${section} --version-string=${PROJECT_VERSION}
            --source=hopbeat --manual=hopbeat --include=${include} ${more_includes} --output=${man} ${program}
    COMMAND ${GZIP} -9 -n -f -k ${man}
    DEPENDS ${program} ${include} ${commands}
    COMMENT "Writing the man page ${program}(${section})"
    VERBATIM)
  list(APPEND hb_man_files ${man}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(hopbeat_man ALL DEPENDS ${hb_man_files})

configure_file(${CMAKE_SOURCE_DIR}/packaging/${HB_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${HB_APP_ID}.metainfo.xml @ONLY)

install(TARGETS hopbeat hopbeat-author RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Content: the checkout's sources, then the generated files. The tables' CSV
# sources stay out (the game reads only the built tables), and so do stale
# generated files that an older build left in the checkout. Music recipes go
# along: the level tools read a level's beat grid from them.
set(hb_stale_clips)
foreach(recipe ${hb_music_recipes})
  get_filename_component(name ${recipe} NAME_WE)
  list(APPEND hb_stale_clips PATTERN "Music/${name}.wav" EXCLUDE PATTERN "Music/${name}.ogg" EXCLUDE)
endforeach()
install(DIRECTORY ${HB_CONTENT_SOURCE}/
        DESTINATION ${HB_CONTENT_INSTALL_DIR}
        PATTERN "README.md" EXCLUDE
        PATTERN "tables" EXCLUDE
        PATTERN "ExcelData" EXCLUDE
        ${hb_stale_clips})
install(FILES ${hb_table_files} DESTINATION ${HB_CONTENT_INSTALL_DIR}/ExcelData)
install(FILES ${hb_music_files} DESTINATION ${HB_CONTENT_INSTALL_DIR}/Music)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${HB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${HB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${HB_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${HB_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Library dependencies are read from the installed
# executables by dpkg-shlibdeps; the rest are what the game opens at run time
# without linking it: the OpenGL library libepoxy loads, and the UI font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hopbeat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rhythm runner: tap to jump, run to the beat")
set(CPACK_PACKAGE_DESCRIPTION
    "A small cube runs on its own along a path of tiles while the level's music plays;\ntap to jump. Every jump that wins a level lands on the beat.")
set(CPACK_PACKAGE_CONTACT "The hopbeat developers <developers@hopbeat.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core, fonts-wqy-microhei, fonts-kacst-one")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# Checks of the installed tree; the test programs come from tests/ folders
# elsewhere, these run the shipped files.
enable_testing()
add_test(NAME install.replay
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/installed-replay.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(install.replay PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
add_test(NAME install.metadata
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/metadata.sh ${CMAKE_SOURCE_DIR}/packaging/${HB_APP_ID}.desktop
                 ${CMAKE_BINARY_DIR}/packaging/${HB_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/man)
add_test(NAME install.deb COMMAND ${CMAKE_SOURCE_DIR}/tests/install/deb-install.sh --build ${CMAKE_BINARY_DIR})
set_tests_properties(install.deb PROPERTIES TIMEOUT 600)
