#pragma once
// Hot loops are also built for processors with AVX and chosen at load. ThreadSanitizer cannot
// run the load-time choosers (they run before its runtime starts), so its builds keep one form;
// so does clang, which the linter runs on: it takes no clones of a function already called.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define BRAKMOR_HOT_LOOP
#else
#define BRAKMOR_HOT_LOOP __attribute__((target_clones("avx", "default")))
#endif
