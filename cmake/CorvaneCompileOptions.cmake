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
  add_compile_options(${_corvane_san})
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build (clang): every object carries libFuzzer's coverage
# counters, so that the fuzzer sees which paths an input reached.
if(CORVANE_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
