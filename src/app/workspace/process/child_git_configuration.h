#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace corvane::workspace {

// Git configuration that every child of the app carries in its environment
// (GIT_CONFIG_COUNT, GIT_CONFIG_KEY_<n>, GIT_CONFIG_VALUE_<n>, and at the end
// of GIT_CONFIG_PARAMETERS where a parent set it). Git reads these entries
// after every configuration file (system, global, the repository's own and
// what they include), so whatever a file or a parent says, they have the
// last word; git and everything it starts in a child (a terminal's
// shell, an editor, code-server, an AI tool, a script) inherit them.
//
// A source is registered for as long as its object lives; the latest one
// alive answers, at each start of a child (prepareChildProcess()).
class ChildGitConfiguration final {
public:
    struct Entry {
        QString key;
        QString value;
        bool operator==(const Entry&) const = default;
    };
    using Source = std::function<QList<Entry>()>;

    explicit ChildGitConfiguration(Source source);
    ~ChildGitConfiguration();
    Q_DISABLE_COPY_MOVE(ChildGitConfiguration)

    // The entries of the latest registered source; none without one.
    static QList<Entry> current();

    // The entries added after those the environment already holds, which
    // stay as they are: the first new one takes the number GIT_CONFIG_COUNT
    // named, and the count grows by the entries added. An environment whose
    // count git cannot read ("bogus count", git refuses every command with
    // it) is left as it is. Where GIT_CONFIG_PARAMETERS is there (git reads
    // it after the counted entries), the entries are added at its end too.
    static void appendTo(QProcessEnvironment& environment, const QList<Entry>& entries);

private:
    Source m_source;
};

} // namespace corvane::workspace
