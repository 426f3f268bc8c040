# Generates C bindings for Wayland protocols at build time with
# wayland-scanner and bundles them into a static library.
#
#   dotwander_wayland_protocol(<target> <protocol.xml>...)
#
# makes a static library <target> whose users get, for each protocol
# `foo.xml`, the header `foo-client-protocol.h` (included as a system header:
# the generated inline functions use C casts). The layer shell names a request
# argument `namespace`, which C++ rejects; it is renamed `name_space` in the
# header (the wire format does not carry argument names).
find_package(PkgConfig REQUIRED)
pkg_check_modules(DOTWANDER_WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(DOTWANDER_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT DOTWANDER_WAYLAND_SCANNER)
  find_program(DOTWANDER_WAYLAND_SCANNER wayland-scanner REQUIRED)
endif()
pkg_get_variable(DOTWANDER_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT DOTWANDER_WAYLAND_PROTOCOLS_DIR)
  set(DOTWANDER_WAYLAND_PROTOCOLS_DIR /usr/share/wayland-protocols)
endif()
enable_language(C)

function(dotwander_wayland_protocol target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-protocols)
  file(MAKE_DIRECTORY ${out_dir})
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    set(header ${out_dir}/${name}-client-protocol.h)
    set(code ${out_dir}/${name}-protocol.c)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${DOTWANDER_WAYLAND_SCANNER} client-header ${xml} ${header}.raw
      COMMAND ${CMAKE_COMMAND} -DIN=${header}.raw -DOUT=${header}
              -P ${PROJECT_SOURCE_DIR}/cmake/WaylandRenameNamespace.cmake
      DEPENDS ${xml} ${PROJECT_SOURCE_DIR}/cmake/WaylandRenameNamespace.cmake
      COMMENT "wayland-scanner client-header ${name}"
      VERBATIM)
    add_custom_command(
      OUTPUT ${code}
      COMMAND ${DOTWANDER_WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "wayland-scanner private-code ${name}"
      VERBATIM)
    list(APPEND sources ${header} ${code})
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${target} SYSTEM INTERFACE ${out_dir})
  target_link_libraries(${target} PUBLIC PkgConfig::DOTWANDER_WAYLAND_CLIENT)
endfunction()
