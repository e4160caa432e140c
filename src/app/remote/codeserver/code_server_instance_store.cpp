/*
 * Writes the list of instances to a JSON file and reads it back. save() adds the process group and
 * start time to each entry's JSON, and restore() reads them again only for entries marked as
 * running. Such an entry yields two records: a stopped one in the list and a running one in the
 * hash under its key, so that a caller can check the recorded process before it believes the file.
 */
#include "code_server_instance_store.h"

#include "core/app_exception.h"
#include "core/json_reader.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "core/text_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

namespace corvane::remote {

CodeServerInstanceStore::CodeServerInstanceStore(QString path)
    : m_path(std::move(path))
{
}

void CodeServerInstanceStore::save(const QList<CodeServerInstance>& instances) const
{
    // The folder may not exist before the first save, and the file could not be written without
    // it.
    core::createFolder(QFileInfo(m_path).path());
    QList<core::OrderedJsonObject> entries;
    for (const CodeServerInstance& instance : instances) {
        core::OrderedJsonObject entry = instance.toJson();
        // toJson() omits both members, so they are added here, and only when set; an absent member
        // reads back as unset.
        if (instance.processGroupId)
            entry.insert(QStringLiteral("processGroupId"), QJsonValue(static_cast<double>(*instance.processGroupId)));
        if (instance.processStartTime)
            entry.insert(
                QStringLiteral("processStartTime"), QJsonValue(static_cast<double>(*instance.processStartTime)));
        entries.append(entry);
    }
    core::writeFileAtomically(m_path, core::OrderedJsonObject::arrayToJson(entries));
}

std::optional<CodeServerInstanceStore::Restored> CodeServerInstanceStore::restore(
    const UrlOf& urlOf, int defaultPort) const
{
    if (!QFileInfo::exists(m_path))
        return std::nullopt;
    Restored restored;
    try {
        const QJsonValue content = core::JsonReader::parseAnyJson(core::readFileContent(m_path));
        if (!content.isArray())
            return std::nullopt;
        const QJsonArray elements = content.toArray();
        for (const QJsonValue& element : elements) {
            // An element that is no object, or has no slug, is skipped alone; the ones after it
            // are still read.
            if (!element.isObject())
                continue;
            const core::JsonReader json(element.toObject());
            const QString slug = json.trimmedString(QStringLiteral("projectSlug"));
            if (slug.isEmpty())
                continue;
            CodeServerInstance instance;
            instance.projectSlug = slug;
            // The slug stands in for a missing id, so an entry without one still gets a usable
            // key.
            instance.projectId = json.string(QStringLiteral("projectId"), slug);
            instance.upstreamPort
                = static_cast<int>(json.optionalWholeNumber(QStringLiteral("upstreamPort")).value_or(defaultPort));
            const std::optional<QString> url = json.optionalString(QStringLiteral("url"));
            // urlOf gets the port settled just above, so a missing port has already become the
            // default one.
            instance.url = url ? *url : urlOf(instance.upstreamPort, slug);
            instance.workspacePath = json.optionalString(QStringLiteral("workspacePath"));
            instance.containerName = json.optionalString(QStringLiteral("containerName"));
            instance.status = CodeServerInstance::stopped;
            if (json.optionalString(QStringLiteral("status")) == CodeServerInstance::running) {
                // Copied before the process fields are set, so the instance that goes into the
                // list stays stopped and carries no process.
                CodeServerInstance running = instance;
                running.status = CodeServerInstance::running;
                running.processId = json.optionalWholeNumber(QStringLiteral("processId"));
                running.processGroupId = json.optionalWholeNumber(QStringLiteral("processGroupId"));
                running.processStartTime = json.optionalWholeNumber(QStringLiteral("processStartTime"));
                // When two running entries share a key, the later one replaces the earlier one
                // here, while the list keeps both.
                restored.running.insert(keyOf(instance.projectId, slug), running);
            }
            restored.instances.append(instance);
        }
    } catch (...) {
        // The error ends the loop but not the call: what was collected up to then is returned
        // below. An element whose reading failed is in neither collection, since both are filled
        // after its members are read.
        core::QbLogger::error(QStringLiteral("[CodeServerController] restore failed"), std::current_exception(),
            core::currentStackTrace());
    }
    return restored;
}

QString CodeServerInstanceStore::keyOf(const QString& projectId, const QString& slug)
{
    const QString id = projectId.trimmed();
    return id.isEmpty() ? slug.trimmed() : id;
}

} // namespace corvane::remote
