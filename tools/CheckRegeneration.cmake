cmake_minimum_required(VERSION 3.25)
# Runs spritegen into SCRATCH and compares what it writes with the files in
# RESOURCES/sprites and RESOURCES/icon: same names, same bytes. The sprites
# are the 1x set, one file per picture, and the sheets of the denser sets.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/sprites ${SCRATCH}/icon)
execute_process(
  COMMAND ${SPRITEGEN} --sprites ${SCRATCH}/sprites --icons ${SCRATCH}/icon
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "spritegen failed: ${status}")
endif()

set(problems "")
foreach(kind sprites icon)
  file(GLOB generated RELATIVE ${SCRATCH}/${kind} ${SCRATCH}/${kind}/*)
  file(GLOB committed RELATIVE ${RESOURCES}/${kind} ${RESOURCES}/${kind}/*.png
       ${RESOURCES}/${kind}/*.ico)
  foreach(name ${committed})
    if(NOT name IN_LIST generated)
      list(APPEND problems "${kind}/${name}: committed but not generated")
    endif()
  endforeach()
  foreach(name ${generated})
    if(NOT EXISTS ${RESOURCES}/${kind}/${name})
      list(APPEND problems "${kind}/${name}: generated but not committed")
      continue()
    endif()
    file(SHA256 ${SCRATCH}/${kind}/${name} fresh)
    file(SHA256 ${RESOURCES}/${kind}/${name} stored)
    if(NOT fresh STREQUAL stored)
      list(APPEND problems "${kind}/${name}: differs from the generator's output")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The committed pictures are not what spritegen draws "
                      "(run tools/regenerate-sprites.sh):\n  ${text}")
endif()
message(STATUS "spritegen reproduces every committed sprite and icon file")
