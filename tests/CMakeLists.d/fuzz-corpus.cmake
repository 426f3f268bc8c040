# Every fuzz target's committed corpus (tests/fuzz/corpus/NAME), each input
# that ever found a fault included, fed to the target by a plain driver and
# built by the build's own compiler, under its sanitizers where it has them:
# natively only, as the PNG target reads libspng, a test oracle.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  include(${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzTargets.cmake)
  foreach(name ${DOTWANDER_FUZZ_TARGETS})
    add_executable(fuzz_replay_${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/ReplayCorpus.cpp)
    # The sanitizer build makes no program, so no platform libraries.
    if(TARGET dotwander_linux_display)
      dotwander_fuzz_replay_libraries(fuzz_replay_${name} ${name})
    else()
      dotwander_fuzz_sources(fuzz_replay_${name} ${name})
    endif()
    add_test(NAME fuzz_corpus_${name}
      COMMAND fuzz_replay_${name} ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  endforeach()
endif()
