# The sanitizer build: AddressSanitizer and UndefinedBehaviorSanitizer over the
# whole tree (scripts/test.sh --sanitize builds it into build-asan).
#
# Undefined behaviour stops the program, so a finding fails its test instead of
# scrolling past in the log. GCC leaves float-to-integer overflow out of
# "undefined"; it is asked for by name. The fiber switches tell ASan which
# stack they go to (runtime/ui/thread.cpp), so it follows the threads.

option(TDP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TDP_SANITIZE)
  set(TDP_SANITIZERS address,undefined,float-cast-overflow)
  # -O1 -g1 after the build type's flags: half the compile time of -O2 -g, and
  # the reports still name file and line, inlined frames too.
  add_compile_options(-fsanitize=${TDP_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=${TDP_SANITIZERS})

  # How tests run under the sanitizers (added to every test's environment).
  # Leaks are looked for: the font library keeps a cache it never frees, and
  # the suppressions file names that library alone, so a leak of ours fails.
  set(TDP_SANITIZE_TEST_ENV
    "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
