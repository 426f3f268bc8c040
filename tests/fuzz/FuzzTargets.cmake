# The fuzz targets, one per parser, and what each is made of; shared by the
# libFuzzer build (tests/fuzz/CMakeLists.txt) and the replay of their
# corpora in every native build (tests/CMakeLists.d/fuzz-corpus.cmake).
# A fuzzing build compiles the parsers' own sources into each target, so
# that it instruments only what it fuzzes (the PNG reader with the frame
# composition); the replay links the libraries the program is made of, which
# the build has compiled already, with the same compiler and flags.
set(DOTWANDER_FUZZ_TARGETS ini_document settings_store command_line png_decoder)
set(DOTWANDER_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

if(NOT TARGET PkgConfig::SPNG)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
endif()

# Gives `target`, an executable, the sources and libraries of fuzz target `name`.
function(dotwander_fuzz_sources target name)
  set(core ${PROJECT_SOURCE_DIR}/src/core)
  set(linux ${PROJECT_SOURCE_DIR}/src/platform/linux)
  target_include_directories(${target} PRIVATE ${DOTWANDER_FUZZ_DIR} ${core} ${linux})
  target_link_libraries(${target} PRIVATE dotwander_warnings)
  if(name STREQUAL "ini_document")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzIniDocument.cpp
      ${linux}/settings/IniDocument.cpp)
  elseif(name STREQUAL "settings_store")
    file(GLOB settings ${linux}/settings/*.cpp)
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzSettingsStore.cpp ${settings}
      ${core}/app/SaverSettings.cpp ${core}/app/LadybugCount.cpp)
  elseif(name STREQUAL "command_line")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzCommandLine.cpp
      ${linux}/display/DisplayChoice.cpp ${core}/idle/IdleArguments.cpp ${core}/app/Dispatch.cpp)
    target_compile_definitions(${target} PRIVATE DOTWANDER_VERSION="${PROJECT_VERSION}")
  elseif(name STREQUAL "png_decoder")
    file(GLOB png ${core}/png/*.cpp ${core}/render/*.cpp)
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzPngDecoder.cpp ${png})
    target_link_libraries(${target} PRIVATE dotwander_sprite_table ZLIB::ZLIB PkgConfig::SPNG)
  else()
    message(FATAL_ERROR "no fuzz target ${name}")
  endif()
endfunction()

# Gives `target` fuzz target `name` over the program's own libraries.
function(dotwander_fuzz_replay_libraries target name)
  target_include_directories(${target} PRIVATE ${DOTWANDER_FUZZ_DIR})
  target_link_libraries(${target} PRIVATE dotwander_core dotwander_warnings)
  if(name STREQUAL "ini_document")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzIniDocument.cpp)
    target_link_libraries(${target} PRIVATE dotwander_linux_settings)
  elseif(name STREQUAL "settings_store")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzSettingsStore.cpp)
    target_link_libraries(${target} PRIVATE dotwander_linux_settings)
  elseif(name STREQUAL "command_line")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzCommandLine.cpp)
    target_link_libraries(${target} PRIVATE dotwander_linux_display)
  elseif(name STREQUAL "png_decoder")
    target_sources(${target} PRIVATE ${DOTWANDER_FUZZ_DIR}/FuzzPngDecoder.cpp)
    target_link_libraries(${target} PRIVATE dotwander_sprite_table ZLIB::ZLIB PkgConfig::SPNG)
  else()
    message(FATAL_ERROR "no fuzz target ${name}")
  endif()
endfunction()
