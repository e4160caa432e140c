#pragma once

#include "workspace_enums.h"

#include "core/ordered_json_object.h"
#include "l10n/tool_status_texts.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The state of one developer tool as last inspected. An immutable value: to
// change a field, copy fields(), change the copy and build a new status.
class DeveloperToolStatus final {
public:
    struct Fields {
        QString name;
        QString executable; // the tool id ("git", "brew", "cv", ...)
        DeveloperToolCategory category = DeveloperToolCategory::system;
        QString installLabel;
        bool installed = false;
        QString versionLabel;
        QString installHint;
        bool required = false;
        bool installEnabled = true;
        std::optional<QString> executablePath;
        std::optional<QString> infoText;
        bool needsAttention = false;
        QMap<QString, QString> metadata;
    };

    // Metadata keys and their writers are listed with the inspectors.
    static inline const QString cvUpdateKey = QStringLiteral("cv_update");
    static inline const QString extensionUpdateKey = QStringLiteral("extension_update");

    DeveloperToolStatus() = default;
    explicit DeveloperToolStatus(Fields fields);

    const Fields& fields() const { return m_fields; }

    const QString& name() const { return m_fields.name; }
    const QString& executable() const { return m_fields.executable; }
    DeveloperToolCategory category() const { return m_fields.category; }
    const QString& installLabel() const { return m_fields.installLabel; }
    bool installed() const { return m_fields.installed; }
    const QString& versionLabel() const { return m_fields.versionLabel; }
    const QString& installHint() const { return m_fields.installHint; }
    bool required() const { return m_fields.required; }
    bool installEnabled() const { return m_fields.installEnabled; }
    const std::optional<QString>& executablePath() const { return m_fields.executablePath; }
    const std::optional<QString>& infoText() const { return m_fields.infoText; }
    bool needsAttention() const { return m_fields.needsAttention; }
    const QMap<QString, QString>& metadata() const { return m_fields.metadata; }

    // A newer cv CLI or editor extension is published (metadata "cv_update"
    // or "extension_update" is exactly "true").
    bool hasUpdateAvailable() const;

    // The fields the message tables' tool rules read
    // (l10n::LocalClientMessages), so that a status goes to them as it is.
    operator l10n::ToolStatusTexts() const;

    // Members in the stored order; "executablePath" and "infoText" only when
    // set, "metadata" only when not empty.
    core::OrderedJsonObject toJson() const;
    // Raises core::JsonFormatError for a member of the wrong kind.
    static DeveloperToolStatus fromJson(const QJsonObject& json);

private:
    Fields m_fields;
};

} // namespace corvane::workspace
