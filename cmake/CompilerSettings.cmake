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

if(WIN32)
  # One self-contained executable: no libstdc++, libgcc or winpthread DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
