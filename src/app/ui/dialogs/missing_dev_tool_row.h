#pragma once

#include "ui/kit/rounded_box.h"

namespace corvane::ui {

class ThemedLabel;

// One tool in the missing developer tools dialog: a bordered panel with a
// warning mark, the title in bold and a description below it.
class MissingDevToolRow final : public RoundedBox {
    Q_OBJECT
public:
    MissingDevToolRow(const QString& title, const QString& description, QWidget* parent = nullptr);

    QString title() const;
    QString description() const;

private:
    ThemedLabel* m_title;
    ThemedLabel* m_description;
};

} // namespace corvane::ui
