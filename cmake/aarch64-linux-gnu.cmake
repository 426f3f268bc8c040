# Cross-building the Linux program for 64-bit ARM with Debian's aarch64
# cross compiler, against the arm64 multiarch packages of Qt 6, xcb, zlib
# and GoogleTest installed beside the amd64 ones under
# /usr/lib/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Multiarch keeps both architectures under one root; the library
# architecture above makes every search prefer the arm64 directories, and
# packages and libraries are never taken from the amd64 ones.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers for the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Qt's moc and uic run on the build machine: Debian's arm64 Qt configuration
# names /usr/lib/qt6/libexec, which the architecture-independent
# qt6-base-dev-tools fills with the amd64 tools.

# Tests run under user-mode qemu, called directly so that no binfmt_misc
# registration is needed; -L / lets it find the arm64 dynamic loader and
# libraries that multiarch installed.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
