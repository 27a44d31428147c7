# Cross build for the recorder's 32-bit ARM board with Debian's
# arm-linux-gnueabihf compilers and the armhf library packages (multiarch).
# Test programs run under qemu-user with the armhf runtime as its prefix.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Everything is built by the one compiler: GCC 7.1's note on its changed
# passing of some arguments concerns no mixed objects here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
