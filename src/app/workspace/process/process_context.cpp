/*
 * Hands out the settings for child processes as a value: the with-methods copy the context, change
 * one member of the copy and return it, so the original stays as it was. Environment and account
 * name are worked out at each call, from what was handed in or else from the app. Variable lookup
 * and PATH search both go through environment(), so a replaced source reaches them too.
 */
#include "process_context.h"

#include "core/account_name.h"

#include <QStandardPaths>

#include <utility>

namespace corvane::workspace {

ProcessContext::ProcessContext(
    core::SystemPaths paths, EnvironmentSource environment, std::chrono::milliseconds probeLimit)
    : m_paths(std::move(paths))
    , m_environment(std::move(environment))
    , m_probeLimit(probeLimit)
{
}

ProcessContext ProcessContext::withPlatform(Platform platform) const
{
    ProcessContext context = *this;
    context.m_platform = platform;
    return context;
}

ProcessContext ProcessContext::withEnvironment(EnvironmentSource environment) const
{
    ProcessContext context = *this;
    context.m_environment = std::move(environment);
    return context;
}

QString ProcessContext::accountName() const
{
    // An empty name that was handed in is still an override and is returned as it is.
    return m_accountName ? *m_accountName : core::processAccountName();
}

ProcessContext ProcessContext::withAccountName(QString name) const
{
    ProcessContext context = *this;
    context.m_accountName = std::move(name);
    return context;
}

QProcessEnvironment ProcessContext::environment() const
{
    return m_environment ? m_environment() : QProcessEnvironment::systemEnvironment();
}

std::optional<QString> ProcessContext::environmentValue(const QString& name) const
{
    // One snapshot serves both the check and the read, so the variable cannot vanish between them.
    const QProcessEnvironment values = environment();
    if (!values.contains(name))
        return std::nullopt;
    return values.value(name);
}

QString ProcessContext::findOnSearchPath(const QString& name) const
{
    // Empty entries are dropped: "/usr/bin::/bin" gives two folders, and ":" gives none.
    const QStringList folders = environment().value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // findExecutable() searches the app's own PATH when given no folders.
    if (folders.isEmpty() || name.isEmpty())
        return {};
    return QStandardPaths::findExecutable(name, folders);
}

} // namespace corvane::workspace
