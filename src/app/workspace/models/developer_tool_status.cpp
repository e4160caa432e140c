/*
 * Converts a tool status to and from its stored JSON form and hands its texts to the message
 * tables. toJson and fromJson share their member names as literals, so a renamed or added member
 * has to change in both. Reading fills a Fields value first and builds the status from it at the
 * end, so a read that raises leaves no half-filled status behind.
 */
#include "developer_tool_status.h"

#include "core/json_reader.h"

#include <QJsonDocument>

#include <utility>

namespace corvane::workspace {

DeveloperToolStatus::DeveloperToolStatus(Fields fields)
    : m_fields(std::move(fields))
{
}

// A missing key yields an empty string and so counts as no update; "True" or "1" do not count
// either.
bool DeveloperToolStatus::hasUpdateAvailable() const
{
    const QString yes = QStringLiteral("true");
    return m_fields.metadata.value(cvUpdateKey) == yes || m_fields.metadata.value(extensionUpdateKey) == yes;
}

// The designated initializers must follow the declaration order of ToolStatusTexts, or this does
// not compile.
DeveloperToolStatus::operator l10n::ToolStatusTexts() const
{
    return {
        .name = m_fields.name,
        .executable = m_fields.executable,
        .installed = m_fields.installed,
        .installLabel = m_fields.installLabel,
        .versionLabel = m_fields.versionLabel,
        .installHint = m_fields.installHint,
        .infoText = m_fields.infoText,
        .metadata = m_fields.metadata,
    };
}

core::OrderedJsonObject DeveloperToolStatus::toJson() const
{
    core::OrderedJsonObject json;
    json.insert(QStringLiteral("name"), m_fields.name)
        .insert(QStringLiteral("executable"), m_fields.executable)
        .insert(QStringLiteral("category"), valueName(m_fields.category))
        .insert(QStringLiteral("installLabel"), m_fields.installLabel)
        .insert(QStringLiteral("installed"), m_fields.installed)
        .insert(QStringLiteral("versionLabel"), m_fields.versionLabel)
        .insert(QStringLiteral("installHint"), m_fields.installHint)
        .insert(QStringLiteral("required"), m_fields.required)
        .insert(QStringLiteral("installEnabled"), m_fields.installEnabled);
    // Presence decides, not content: a path that is set but empty is still written, while an unset
    // one leaves no member.
    if (m_fields.executablePath)
        json.insert(QStringLiteral("executablePath"), *m_fields.executablePath);
    if (m_fields.infoText)
        json.insert(QStringLiteral("infoText"), *m_fields.infoText);
    // Placed between the optional members and the metadata because insertion order is the stored
    // order.
    json.insert(QStringLiteral("needsAttention"), m_fields.needsAttention);
    if (!m_fields.metadata.isEmpty()) {
        core::OrderedJsonObject metadata;
        // QMap iterates in key order, so the entries come out sorted, "cv_update" before
        // "extension_update", whatever order they were added in.
        for (auto it = m_fields.metadata.cbegin(); it != m_fields.metadata.cend(); ++it)
            metadata.insert(it.key(), it.value());
        json.insert(QStringLiteral("metadata"), metadata);
    }
    return json;
}

DeveloperToolStatus DeveloperToolStatus::fromJson(const QJsonObject& json)
{
    const core::JsonReader reader(json);
    Fields fields;
    fields.name = reader.string(QStringLiteral("name"));
    fields.executable = reader.string(QStringLiteral("executable"));
    // The category is a value name: a name of the wrong kind fails the read
    // like any other member; an absent or unknown name reads as system.
    fields.category = developerToolCategoryFromName(reader.string(QStringLiteral("category")))
                          .value_or(DeveloperToolCategory::system);
    fields.installLabel = reader.string(QStringLiteral("installLabel"));
    fields.installed = reader.boolean(QStringLiteral("installed"), false);
    fields.versionLabel = reader.string(QStringLiteral("versionLabel"));
    fields.installHint = reader.string(QStringLiteral("installHint"));
    fields.required = reader.boolean(QStringLiteral("required"), false);
    // The one flag that defaults to true: a stored status without this member stays installable.
    // The defaults given here equal the initial values in Fields, so an absent flag reads like one
    // never set.
    fields.installEnabled = reader.boolean(QStringLiteral("installEnabled"), true);
    fields.executablePath = reader.optionalString(QStringLiteral("executablePath"));
    fields.infoText = reader.optionalString(QStringLiteral("infoText"));
    fields.needsAttention = reader.boolean(QStringLiteral("needsAttention"), false);
    // Metadata of any other kind than an object reads as no metadata.
    const QJsonValue metadata = json.value(QStringLiteral("metadata"));
    if (metadata.isObject()) {
        const QJsonObject entries = metadata.toObject();
        // Values that are not strings are turned into text, since the map holds strings only. An
        // empty object gives an empty map, which toJson then leaves out.
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
            fields.metadata.insert(it.key(), core::JsonReader::textForm(it.value()));
    }
    return DeveloperToolStatus(std::move(fields));
}

} // namespace corvane::workspace
