#pragma once

// SSE2, the vector instructions every target of this project has (x86-64, on Linux and on Windows): the
// one place that says so. The vector code in dsp/ relies on it and keeps no scalar stand-in that no build
// would compile; a build for any other processor stops here.
#if ! (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64))
 #error "VELTRA NIMBO is built for x86-64 processors, which all have SSE2"
#endif

#include <emmintrin.h>

// For code outside dsp/ that still tests for SSE2 before using it: always 1 where this header compiles.
#define VELTRA_SSE2 1
