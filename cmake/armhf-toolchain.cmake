# Cross build for the recorder's 32-bit ARM board with Debian's
# arm-linux-gnueabihf compilers and the armhf library packages (multiarch).
# Every program is linked statically (NVR_STATIC_PROGRAMS): test programs run
# under qemu-user, and the ARM programs they start run under it through the
# binfmt_misc entry that scripts/test.sh registers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
set(NVR_STATIC_PROGRAMS ON CACHE BOOL "Link every program statically, libc and libcrypto included")
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Everything is built by the one compiler: GCC 7.1's note on its changed
# passing of some arguments concerns no mixed objects here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
