#pragma once

namespace corvane::testing {

// A header template with an undefined operation (a signed overflow), as the
// app's headers hold templates and inline functions that its libraries and
// the tests both instantiate. Not inlined, as larger functions are not.
template <typename T> [[gnu::noinline]] T templateSum(T a, T b)
{
    return a + b;
}

// templateSum<int>, called from a library built as the app's are.
int sumInLibrary(int a, int b);

} // namespace corvane::testing
