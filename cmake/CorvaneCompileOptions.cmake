# Compile options for our own targets. Third-party headers come in as system
# includes (Qt, QCoro, QtKeychain), so their warnings do not fail the build.

add_library(corvane_compile_options INTERFACE)
target_compile_options(corvane_compile_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wno-missing-field-initializers -Winvalid-pch)
target_compile_definitions(corvane_compile_options INTERFACE
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  $<$<CONFIG:Debug>:CORVANE_LOG_TO_CONSOLE>)

if(CORVANE_SANITIZE)
  set(_corvane_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # clang 14's check of indirect calls (part of "undefined" there) cannot
  # place its data before a split coroutine ("Cannot represent a difference
  # across sections"); GCC has no such check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND _corvane_san -fno-sanitize=function)
  endif()
  add_compile_options(${_corvane_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# The libFuzzer build (clang): every object carries libFuzzer's coverage
# counters, so that the fuzzer sees which paths an input reached.
if(CORVANE_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A shared library of ours calls its own inline and template functions, not
# a copy of the same function in the executable that loads it: a test's own
# sources go without UndefinedBehaviorSanitizer's checks, and their copies
# would take the library's calls (the dynamic linker binds an exported
# function to the executable's definition first). Data stays shared.
function(corvane_bind_own_functions target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# In a unity batch every source is an included file, so GCC warns of each
# coroutine frame or lambda of a function that uses a type of its unnamed
# namespace as if it sat in a header shared between files. It does not.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(corvane_compile_options INTERFACE -Wno-subobject-linkage)
endif()

# A faster linker where one is installed: 100+ test executables link the app.
find_program(CORVANE_LLD ld.lld)
if(CORVANE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
