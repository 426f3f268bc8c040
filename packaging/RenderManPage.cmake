# Turns the manual page's scdoc source into the installed page, compressed
# as Debian wants it (gzip -9n: no file name, no time stamp). Run by the
# build as `cmake -P` with SOURCE, OUTPUT (the .gz), VERSION (replaces
# @VERSION@), SCDOC, GZIP and DATE (the page's date in seconds since the
# epoch, so that the page does not change with the day of the build).
# The project's policies: under the old ones "@VERSION@" below would be
# expanded as a variable reference.
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
file(WRITE ${page}.scd "${text}")

set(ENV{SOURCE_DATE_EPOCH} ${DATE})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${page}.scd OUTPUT_FILE ${page}
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: ${error}")
endif()
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot compress ${page}")
endif()
