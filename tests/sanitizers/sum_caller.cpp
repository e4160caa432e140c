// Built as a test's own source is (without UndefinedBehaviorSanitizer's
// checks, its symbols exported): it has a copy of templateSum<int> of its
// own, which the library must not take for its own.

#include "template_sum.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int a = std::atoi(argv[1]);
    const int b = std::atoi(argv[2]);
    // The caller's own copy, with operands that do not overflow.
    const int own = corvane::testing::templateSum(a / 2, b / 2);
    std::printf("%d %d\n", own, corvane::testing::sumInLibrary(a, b));
    return 0;
}
