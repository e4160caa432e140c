/*
 * Shows one step as a row with its name and status text on the left and a mark on the right. The
 * constructor reads the status once and derives the words, the colour, the mark and the dimming
 * from it; nothing here updates them afterwards, so a new status needs a new row. Words and look
 * come from two separate switches, statusLabel() and stepLookOf(), and a new status has to be
 * added to both.
 */
#include "install_progress_step_row.h"

#include "l10n/app_localizations.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/row_divider.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace corvane::ui {

namespace {

using workspace::InstallProgressStepStatus;

constexpr int markBox = 20;
constexpr double pendingOpacity = 0.55;

// How a status is drawn. The colour is a pointer to a palette member, not a colour value, so the
// widgets are told which role to use and the palette supplies the actual colour.
struct StatusLook {
    QColor AppColorPalette::*color;
    QString glyph; // empty: the spinner
    int glyphSize;
};

// The switch has no default, which lets a compiler warn about a status left out of it. The return
// after it only serves a value outside the listed ones, which then looks like a waiting step.
StatusLook stepLookOf(InstallProgressStepStatus status)
{
    switch (status) {
    case InstallProgressStepStatus::pending:
        return { &AppColorPalette::textSecondary, QStringLiteral("radio_button_unchecked"), 18 };
    case InstallProgressStepStatus::running:
        return { &AppColorPalette::primary, QString(), 0 };
    case InstallProgressStepStatus::done:
        return { &AppColorPalette::success, QStringLiteral("check_circle"), 20 };
    case InstallProgressStepStatus::failed:
        return { &AppColorPalette::warning, QStringLiteral("cancel"), 20 };
    case InstallProgressStepStatus::skipped:
        return { &AppColorPalette::textSecondary, QStringLiteral("remove_circle_outline"), 18 };
    }
    return { &AppColorPalette::textSecondary, QStringLiteral("radio_button_unchecked"), 18 };
}

} // namespace

// The step is moved into m_step first, so the code from there on reads m_step and not the emptied
// parameter. m_status takes its text from m_step in the initialiser list, so m_step must stay
// declared before m_status in the class.
InstallProgressStepRow::InstallProgressStepRow(
    const l10n::AppLocalizations& texts, workspace::InstallProgressStep step, bool divider, QWidget* parent)
    : QWidget(parent)
    , m_step(std::move(step))
    , m_divider(divider)
    , m_status(new ThemedLabel(statusLabel(texts, m_step.status())))
{
    setObjectName(QStringLiteral("local-install-step-") + m_step.id());
    const StatusLook look = stepLookOf(m_step.status());
    m_glyph = look.glyph;

    auto* label = new ThemedLabel(m_step.label());
    label->setFontSpec(14, QFont::DemiBold);
    label->setWordWrap(true);
    m_status->setFontSpec(12);
    m_status->setColorRole(look.color);

    // The mark, centred in a 20 px box; a running step's spinner is in the
    // theme's primary colour.
    auto* mark = new QWidget;
    mark->setFixedSize(markBox, markBox);
    if (look.glyph.isEmpty()) {
        auto* spinner = new CircularSpinner(16, 2.0, mark);
        // The mark has no layout, so its child is centred by hand: (20 - 16) / 2 puts the spinner
        // at 2, 2. By the same sum an 18 px glyph sits at 1, 1 and a 20 px glyph fills the box
        // from 0, 0.
        spinner->move((markBox - 16) / 2, (markBox - 16) / 2);
    } else {
        auto* icon = new IconView(look.glyph, look.glyphSize, mark);
        icon->setColorRole(look.color);
        icon->move((markBox - look.glyphSize) / 2, (markBox - look.glyphSize) / 2);
    }

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(label);
    text->addWidget(m_status);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    layout->addLayout(text, 1);
    layout->addWidget(mark, 0, Qt::AlignVCenter);

    if (m_step.status() == InstallProgressStepStatus::pending) {
        // The effect applies to the row as a whole, so the labels, the mark and the divider
        // painted by paintEvent() all fade together. The row owns the effect once it is set.
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(pendingOpacity);
        setGraphicsEffect(dim);
    }
}

QString InstallProgressStepRow::statusText() const
{
    return m_status->text();
}

QString InstallProgressStepRow::statusLabel(const l10n::AppLocalizations& texts, InstallProgressStepStatus status)
{
    switch (status) {
    case InstallProgressStepStatus::pending:
        return texts.local_tool_check_status_pending();
    case InstallProgressStepStatus::running:
        return texts.local_step_status_running();
    case InstallProgressStepStatus::done:
        return texts.local_install_queue_status_success();
    case InstallProgressStepStatus::failed:
        return texts.local_install_queue_status_failure();
    case InstallProgressStepStatus::skipped:
        return texts.local_step_status_skipped();
    }
    // Reached only by a value outside the listed ones; the status line is then empty.
    return {};
}

// Paints nothing but the divider; the labels and the mark are child widgets that paint themselves.
void InstallProgressStepRow::paintEvent(QPaintEvent*)
{
    if (m_divider)
        paintRowDivider(*this);
}

} // namespace corvane::ui

#include "moc_install_progress_step_row.cpp"
