#pragma once

#include "core/ordered_json_object.h"

#include <QList>
#include <QPair>
#include <QString>

namespace corvane::remote {

// The overview page's texts in one language, from that language's message
// table.
struct OverviewLabels {
    using TextMap = QList<QPair<QString, QString>>; // in the page's order

    QString language; // one of the seven codes
    QString title;
    QString subtitle;
    QString userLabel;
    QString organizationLabel;
    QString hostLabel;
    QString emptyProjects;
    QString start;
    QString clone;
    QString stop;
    QString open;
    QString close;
    TextMap actions;
    TextMap statuses;
    TextMap osNames;

    // The language resolved (German for an unknown or missing one).
    static OverviewLabels forLanguage(const QString& language);

    // The statuses text of the trimmed, lower-cased status, else the status.
    QString statusLabel(const QString& status) const;
    // The osNames text of a normalized OS key, else the "other" text.
    QString osLabel(const QString& osKey) const;
    QString action(const QString& key) const;

    // One entry of the page's language table.
    core::OrderedJsonObject toJson() const;
    static core::OrderedJsonObject mapJson(const TextMap& map);
};

} // namespace corvane::remote
