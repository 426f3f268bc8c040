# Warnings and sanitizers for every target of the project.
add_library(dotwander_warnings INTERFACE)
target_compile_options(dotwander_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${DOTWANDER_WERROR}>:-Werror>)

# GCC 12's object-size analysis reports std::string and std::vector copies
# inlined at -O3 as overlapping or out-of-bounds (GCC bugs 105329, 105651);
# the code is checked by ASan and UBSan instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dotwander_warnings INTERFACE
    -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
endif()

if(DOTWANDER_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The Linux program hardened as Debian builds its packages: a read-only
# global offset table once the program has started, and glibc's checked
# string and memory functions. Those checks need the optimiser's object
# sizes (glibc warns without it), and under a sanitizer they would stand in
# front of its own, finer ones. -U first, so that a compiler or CPPFLAGS
# defining another level is not a redefinition.
if(NOT WIN32 AND NOT DOTWANDER_SANITIZE AND NOT DOTWANDER_BUILD_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(LINKER:-z,relro,-z,now)
endif()

if(WIN32)
  # One self-contained executable: no libstdc++, libgcc or winpthread DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
