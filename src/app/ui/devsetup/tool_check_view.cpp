/*
 * Shows a running tool inspection and hands its result on after a pause. The constructor builds
 * the fixed frame and starts the watcher, whose progress events replace m_items and m_done;
 * rebuild then derives the title, bar, count and rows from those two. Both ways an inspection can
 * end, a final event or a stop without one, meet in completeLater, which lets only the first
 * through. Texts come from the widget's surroundings, so they are filled in by rebuild and not by
 * the constructor.
 */
#include "tool_check_view.h"

#include "tool_check_row.h"

#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/linear_progress_bar.h"
#include "ui/kit/localized.h"
#include "ui/kit/rounded_box.h"
#include "ui/kit/themed_label.h"
#include "ui/theme/app_colors.h"
#include "workspace/progress/tool_check_progress_watcher.h"
#include "workspace/service/tool_jobs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

using workspace::ToolCheckItem;
using workspace::ToolCheckItemStatus;

constexpr int maximumPanelWidth = 560;

} // namespace

// The closure keeps a plain pointer, so the check has to stay alive for as long as the returned
// source may be called.
ToolCheckView::Source ToolCheckView::inspectionOf(workspace::FirstRunToolCheck& check)
{
    return [check = &check](workspace::GitIdentity identity) { return check->inspectToolsWithProgress(identity); };
}

// The inspection is requested here, by calling source, and not when the view is first shown. The
// title, subtitle and count stay empty until rebuild finds the localizations.
ToolCheckView::ToolCheckView(Source source, workspace::GitIdentity identity, OnComplete onComplete,
    std::chrono::milliseconds delay, QWidget* parent)
    : QWidget(parent)
    , m_onComplete(std::move(onComplete))
    , m_delay(delay)
    , m_scroll(new QScrollArea)
    , m_headerIcon(new IconView(QStringLiteral("build"), 28))
    , m_title(new ThemedLabel)
    , m_subtitle(new ThemedLabel)
    , m_progressRow(new QWidget)
    , m_bar(new LinearProgressBar)
    , m_count(new ThemedLabel)
    , m_rowsBox(new QWidget)
    , m_rows(new QVBoxLayout(m_rowsBox))
{
    m_scroll->setObjectName(QStringLiteral("workspace_tool_check_scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_headerIcon->setColorRole(&AppColorPalette::primary);
    m_title->setObjectName(QStringLiteral("local-tool-check-title"));
    m_title->setFontSpec(22, QFont::Bold);
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("local-tool-check-subtitle"));
    m_subtitle->setColorRole(&AppColorPalette::textSecondary);
    m_subtitle->setWordWrap(true);
    m_count->setObjectName(QStringLiteral("local-tool-check-progress"));
    m_count->setFontSpec(13);
    m_count->setColorRole(&AppColorPalette::textSecondary);
    m_bar->setValue(0.0);
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(12);
    progressLayout->addWidget(m_bar, 1, Qt::AlignVCenter);
    progressLayout->addWidget(m_count);
    m_progressRow->hide();
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(m_headerIcon);
    header->addWidget(m_title, 1);

    auto* panel = new RoundedBox(&AppColorPalette::panel, 20);
    panel->setObjectName(QStringLiteral("local-tool-check-panel"));
    panel->setOutline(&AppColorPalette::border);
    panel->setMaximumWidth(maximumPanelWidth);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 16);
    panelLayout->setSpacing(14);
    panelLayout->addLayout(header);
    panelLayout->addWidget(m_subtitle);
    panelLayout->addWidget(m_progressRow);
    panelLayout->addWidget(m_rowsBox);

    // Top centre, as wide as the page allows up to the panel's limit.
    auto* page = new QWidget;
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The stretch of 100 against 1 on each side gives the panel nearly all the width until it
    // reaches its maximum; the side stretches then share the rest. With 1000 pixels available the
    // panel takes 560 and each side 220.
    centred->addWidget(panel, 100);
    centred->addStretch(1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 32, 24, 32);
    pageLayout->addLayout(centred);
    // Takes up the spare height below, which keeps a short panel at the top of the page.
    pageLayout->addStretch(1);
    m_scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // One inspection per appearance; the events come from the event loop.
    m_watcher = new workspace::ToolCheckProgressWatcher(source(std::move(identity)), this);
    // Both signals are connected before control returns to the event loop, so the first event
    // cannot be missed.
    connect(m_watcher, &workspace::ToolCheckProgressWatcher::progressed, this, &ToolCheckView::handleProgress);
    connect(m_watcher, &workspace::ToolCheckProgressWatcher::finished, this, &ToolCheckView::handleFinished);
}

// The subscription ends with the view; the inspection runs on to its end.
ToolCheckView::~ToolCheckView() = default;

// Pending and checking items do not count, while a missing tool does, because its check has a
// result. A list of installed, missing, checking and pending gives 2.
int ToolCheckView::checkedCount(const QList<ToolCheckItem>& items)
{
    int checked = 0;
    for (const ToolCheckItem& item : items) {
        const ToolCheckItemStatus status = item.status();
        if (status == ToolCheckItemStatus::installed || status == ToolCheckItemStatus::updateAvailable
            || status == ToolCheckItemStatus::missing)
            ++checked;
    }
    return checked;
}

QString ToolCheckView::progressText() const
{
    return m_count->text();
}

// Reads the rows back from the layout, so the pointers are good only until the next rebuild
// replaces the rows.
QList<ToolCheckRow*> ToolCheckView::rows() const
{
    QList<ToolCheckRow*> shown;
    for (int index = 0; index < m_rows->count(); ++index) {
        if (auto* row = qobject_cast<ToolCheckRow*>(m_rows->itemAt(index)->widget()))
            shown.append(row);
    }
    return shown;
}

// Each event carries the whole list, which replaces the old one. The fields have to be set before
// rebuild, since it reads nothing but them.
void ToolCheckView::handleProgress(const workspace::ToolCheckProgress& event)
{
    m_items = event.items();
    m_done = event.done();
    rebuild();
    if (m_done)
        completeLater(event.completedTools());
}

// A completed inspection needs nothing here, as handleProgress schedules the hand-over when the
// final event arrives.
void ToolCheckView::handleFinished(bool completed)
{
    if (completed)
        return;
    // The inspection could not finish (its gate or the cache write
    // failed): the window goes on with what was found.
    core::QbLogger::error(QStringLiteral("[ToolCheck] The tool check ended without its final event; "
                                         "going on with the %1 tools checked")
                              .arg(checkedCount(m_items)));
    // Wrapping the items in a progress value reuses its own selection of completed tools. m_done
    // stays false, so the header does not switch to the success look.
    completeLater(workspace::ToolCheckProgress(m_items, false).completedTools());
}

// The first call decides which tools are handed over; the flag is not reset, so a later call
// changes neither the list nor the pause.
void ToolCheckView::completeLater(QList<workspace::DeveloperToolStatus> tools)
{
    if (m_completionScheduled)
        return;
    m_completionScheduled = true;
    // The timer belongs to the view: it never fires once the view is gone.
    auto* pause = new QTimer(this);
    pause->setObjectName(QStringLiteral("tool-check-completion-pause"));
    pause->setSingleShot(true);
    connect(pause, &QTimer::timeout, this, [this, tools = std::move(tools)] {
        if (m_onComplete)
            m_onComplete(tools);
    });
    // Even a delay of zero goes through the event loop, so onComplete does not run inside the
    // handler that scheduled it.
    pause->start(m_delay);
}

// A new parent can bring localizations within reach that findLocalizations did not see before, and
// a language change makes the shown texts stale. Either way the stored state is enough to draw
// everything again.
void ToolCheckView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void ToolCheckView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppColors::of(this).background);
}

// Without localizations it leaves the widgets as they are. Nothing is lost, because m_items and
// m_done keep the latest state for the next call.
void ToolCheckView::rebuild()
{
    const l10n::AppLocalizations* texts = findLocalizations(this);
    if (!texts)
        return;
    m_title->setText(texts->local_tool_check_title());
    m_subtitle->setText(texts->local_tool_check_subtitle());
    m_headerIcon->setName(m_done ? QStringLiteral("task_alt") : QStringLiteral("build"));
    m_headerIcon->setColorRole(m_done ? &AppColorPalette::success : &AppColorPalette::primary);

    m_progressRow->setVisible(!m_items.isEmpty());
    const int total = static_cast<int>(m_items.size());
    const int checked = checkedCount(m_items);
    // The cast keeps the fraction: 3 of 12 gives 0.25, where integer division would give 0. An
    // empty list is caught first to avoid dividing by zero.
    m_bar->setValue(total == 0 ? 0.0 : static_cast<double>(checked) / total);
    m_bar->setColorRole(m_done ? &AppColorPalette::success : &AppColorPalette::primary);
    m_count->setText(texts->local_tool_check_progress(checked, total));

    // The rows are made anew because a row cannot change its state. Each gets a divider except the
    // last, for which index + 1 equals total.
    clearLayout(m_rows);
    for (int index = 0; index < total; ++index)
        m_rows->addWidget(new ToolCheckRow(*texts, m_items.at(index), index + 1 < total));
}

} // namespace corvane::ui

#include "moc_tool_check_view.cpp"
