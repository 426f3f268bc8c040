# What Debian wants beside the program: the manual page dotwander(1), the
# copyright file, the Debian changelog and the package's lintian overrides;
# and the package's version, taken from that changelog as dpkg-buildpackage
# would, whose latest entry also dates the manual page. Sets
# DOTWANDER_DEBIAN_REVISION and DOTWANDER_RELEASE_TIMESTAMP.
find_program(DOTWANDER_SCDOC scdoc REQUIRED)
find_program(DOTWANDER_GZIP gzip REQUIRED)
find_program(DOTWANDER_PARSECHANGELOG dpkg-parsechangelog REQUIRED)

set(debian_dir ${CMAKE_CURRENT_LIST_DIR}/debian)
set(out_dir ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_dir}/changelog)

function(dotwander_changelog_field field out)
  execute_process(COMMAND ${DOTWANDER_PARSECHANGELOG} -l ${debian_dir}/changelog -S ${field}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${debian_dir}/changelog: ${error}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# The latest entry names the package's version, upstream-revision: a new
# project version needs its entry before it can be built.
dotwander_changelog_field(Version debian_version)
dotwander_changelog_field(Timestamp DOTWANDER_RELEASE_TIMESTAMP)
if(NOT debian_version MATCHES "^(.+)-([^-]+)$" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${debian_dir}/changelog: the latest entry is for ${debian_version}, "
                      "the project is ${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}-1")
endif()
set(DOTWANDER_DEBIAN_REVISION ${CMAKE_MATCH_2})

set(man_page ${out_dir}/dotwander.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/docs/dotwander.1.scd
          -DOUTPUT=${man_page} -DVERSION=${PROJECT_VERSION} -DSCDOC=${DOTWANDER_SCDOC}
          -DGZIP=${DOTWANDER_GZIP} -DDATE=${DOTWANDER_RELEASE_TIMESTAMP}
          -P ${CMAKE_CURRENT_LIST_DIR}/RenderManPage.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/dotwander.1.scd
          ${CMAKE_CURRENT_LIST_DIR}/RenderManPage.cmake
  COMMENT "Building the manual page dotwander(1)"
  VERBATIM)

set(changelog ${out_dir}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E copy ${debian_dir}/changelog ${out_dir}/changelog.Debian
  COMMAND ${DOTWANDER_GZIP} -9nf ${out_dir}/changelog.Debian
  DEPENDS ${debian_dir}/changelog
  VERBATIM)

add_custom_target(dotwander_debian_docs ALL DEPENDS ${man_page} ${changelog})

install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian_dir}/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dotwander)
install(FILES ${debian_dir}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dotwander)
