#pragma once

#include <QTest>

#include <utility>

namespace corvane::testing {

// How long a test waits for a condition before it fails. A wait ends as soon
// as its condition holds, so a generous limit costs a passing test nothing,
// while a machine loaded by a parallel build does not turn a slow condition
// into a failure. Waits that show that something does NOT happen keep their
// own short limits.
inline constexpr int conditionWaitMs = 30000;

template <typename Predicate> bool waitFor(Predicate predicate)
{
    return QTest::qWaitFor(std::move(predicate), conditionWaitMs);
}

} // namespace corvane::testing

// Qt's QTRY_ macros wait five seconds; these wait as long as waitFor.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, corvane::testing::conditionWaitMs)
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, corvane::testing::conditionWaitMs)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, corvane::testing::conditionWaitMs)
