#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace corvane::core {

// The app's one logging facade. Records go to the logger "LocalClient"; a
// release build drops them (a debug build prints them). An error entry that
// carries an error object also goes to crash reporting, with the log text as
// the extra value "qb_hint". Texts are English and begin with a bracketed
// component tag such as "[AuthSession]"; credentials are removed from every
// record before it goes anywhere.
class QbLogger final {
public:
    enum class Level { info, error };
    struct Record {
        Level level;
        QString message;
        QString errorText; // empty without an error object
        QString stackTrace;
    };
    using Sink = std::function<void(const Record&)>;

    static void initialize();
    static void info(const QString& message);
    static void error(const QString& message, std::exception_ptr error = nullptr, const QString& stackTrace = {});

    // Tests observe the records here; pass an empty sink to stop.
    static void setSinkForTesting(Sink sink);

private:
    static void ensureInitialized();
    static void write(const Record& record);
};

} // namespace corvane::core
