#include "child_git_configuration.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

namespace corvane::workspace {

namespace {

const QString kCountName = QStringLiteral("GIT_CONFIG_COUNT");
const QString kParametersName = QStringLiteral("GIT_CONFIG_PARAMETERS");

QList<ChildGitConfiguration*>& registered()
{
    // Outlives every source: one may be destroyed among the statics, after
    // a list made later than its owner would be gone.
    static auto* const sources = new QList<ChildGitConfiguration*>();
    return *sources;
}

// The count as git reads it: strtoul() over the whole text (an empty text is
// 0); none where git reports a bogus count or too many entries.
std::optional<int> readCount(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    char* end = nullptr;
    const unsigned long count = std::strtoul(bytes.constData(), &end, 10);
    if (*end != '\0' || count > INT_MAX)
        return std::nullopt;
    return int(count);
}

// An entry as one word of GIT_CONFIG_PARAMETERS, as git quotes its own
// "-c key=value": in single quotes, a quote written '\'' and a "!" '\!'.
// The key=value form in one word is what every git reads.
QString parameterWord(const ChildGitConfiguration::Entry& entry)
{
    QString word = QStringLiteral("'");
    for (const QChar c : entry.key + QLatin1Char('=') + entry.value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('!'))
            word += QStringLiteral("'\\") + c + QLatin1Char('\'');
        else
            word += c;
    }
    return word + QLatin1Char('\'');
}

void appendCounted(QProcessEnvironment& environment, const QList<ChildGitConfiguration::Entry>& entries)
{
    const std::optional<int> count
        = environment.contains(kCountName) ? readCount(environment.value(kCountName)) : std::optional<int>(0);
    if (!count || qsizetype(*count) + entries.size() > INT_MAX)
        return;
    int next = *count;
    for (const ChildGitConfiguration::Entry& entry : entries) {
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_%1").arg(next), entry.key);
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_%1").arg(next), entry.value);
        ++next;
    }
    environment.insert(kCountName, QString::number(next));
}

// Git reads GIT_CONFIG_PARAMETERS (a parent's "git -c", or a value set by
// hand) after the counted entries: where it is there, the entries go at its
// end as well.
void appendToParameters(QProcessEnvironment& environment, const QList<ChildGitConfiguration::Entry>& entries)
{
    if (!environment.contains(kParametersName))
        return;
    QStringList words;
    const QString present = environment.value(kParametersName);
    if (!present.trimmed().isEmpty())
        words.append(present);
    for (const ChildGitConfiguration::Entry& entry : entries)
        words.append(parameterWord(entry));
    environment.insert(kParametersName, words.join(QLatin1Char(' ')));
}

} // namespace

ChildGitConfiguration::ChildGitConfiguration(Source source)
    : m_source(std::move(source))
{
    registered().append(this);
}

ChildGitConfiguration::~ChildGitConfiguration()
{
    registered().removeOne(this);
}

QList<ChildGitConfiguration::Entry> ChildGitConfiguration::current()
{
    if (registered().isEmpty() || !registered().constLast()->m_source)
        return {};
    return registered().constLast()->m_source();
}

void ChildGitConfiguration::appendTo(QProcessEnvironment& environment, const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return;
    appendCounted(environment, entries);
    appendToParameters(environment, entries);
}

} // namespace corvane::workspace
