#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::remote {

// The languages of the workspace overview page, German first (the default).
const QStringList& overviewLanguages();

std::optional<QString> overviewLanguageCode(const std::optional<QString>& tag);
QString resolveOverviewLanguage(const std::optional<QString>& tag);
QString resolveOverviewLanguageFromAcceptLanguage(const std::optional<QString>& header);

} // namespace corvane::remote
