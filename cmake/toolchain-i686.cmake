set(QN_TRIPLET i686-w64-mingw32)
# i686 GCC would otherwise do floating point on the x87 stack, whose 80-bit
# intermediates round differently from the SSE arithmetic of the x86_64 build,
# so a coordinate or colour computed in floats could land one pixel or one
# level apart. With SSE2 the two builds compute the same pixels; every CPU that
# runs the target systems has it.
set(QN_TARGET_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
