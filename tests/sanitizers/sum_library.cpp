/*
 * Instantiates the header's template for int inside the library's code.
 */
#include "template_sum.h"

namespace corvane::testing {

int sumInLibrary(int a, int b)
{
    return templateSum(a, b);
}

} // namespace corvane::testing
