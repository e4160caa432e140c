/*
 * Shows the current project choice and reports a new one through a callback, without changing its
 * own selection. A click on the main button opens the dialog in a detached coroutine, which waits
 * for the answer and passes it to onSelected; the clear button calls the same callback with no id.
 * The look is settled in the constructor, so a new choice becomes visible only when the owner
 * builds another button.
 */
#include "dev_setup_project_filter_button.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/tile_button.h"
#include "ui/widgets/project_icons.h"

#include <QHBoxLayout>
#include <QPointer>

namespace corvane::ui {

namespace {

constexpr int buttonHeight = 38;
constexpr int maximumButtonWidth = 240;
// A name at its full 140 plus the margins of 12 and 10, two gaps of 8, an icon of 20 and an arrow
// of 18 comes to 216, which stays below the button's 240.
constexpr int maximumLabelWidth = 140;

// Waits for the dialog over the context's route stack. The answer reaches
// onSelected even when the section was rebuilt meanwhile: the caller's
// action guards what it changes.
QCoro::Task<> chooseProject(
    QPointer<QWidget> context, DevSetupProjectFilterDialog* dialog, DevSetupProjectFilterButton::OnSelected onSelected)
{
    const std::optional<DevSetupProjectFilterResult> result
        = co_await showDialog<DevSetupProjectFilterResult>(dialog, RouteStack::of(context));
    // A missing result is a dismissed dialog, while a result without an id is a real answer that
    // clears the filter. What is used after the wait are the coroutine's own copies, so the button
    // may be gone by then.
    if (result && onSelected)
        onSelected(result->projectId);
}

} // namespace

// Members are initialised in the order they are declared, so m_selected already holds the project
// when the initialiser of m_label reads it. The parameter has been moved from by then and must not
// be used in the body.
DevSetupProjectFilterButton::DevSetupProjectFilterButton(const l10n::AppLocalizations& texts,
    QList<workspace::WorkspaceProject> projects, DevSetupProjectFilterDialog::IconUrls projectIconUrls,
    std::optional<workspace::WorkspaceProject> selected, OnSelected onSelected, QWidget* parent)
    : QWidget(parent)
    , m_projects(std::move(projects))
    , m_iconUrls(std::move(projectIconUrls))
    , m_selected(std::move(selected))
    , m_onSelected(std::move(onSelected))
    , m_button(new TileButton)
    , m_label(new ElidedLabel(m_selected ? m_selected->name() : texts.local_dev_setup_project_filter_button()))
{
    const bool highlighted = m_selected.has_value();
    setAutomationId(m_button, QStringLiteral("local-dev-setup-project-filter"));
    m_button->setText(m_label->text());
    m_button->setAccessibleName(m_label->text());
    m_button->setRadius(10);
    m_button->setFill(highlighted ? &AppColorPalette::primarySoft : &AppColorPalette::surface);
    m_button->setOutline(highlighted ? &AppColorPalette::primary : &AppColorPalette::border);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFixedHeight(buttonHeight);
    m_button->setMaximumWidth(maximumButtonWidth);
    m_label->setFontSpec(14, highlighted ? QFont::Bold : QFont::Medium);
    m_label->setMaximumWidth(maximumLabelWidth);

    auto* inner = new QHBoxLayout(m_button);
    inner->setContentsMargins(12, 0, 10, 0);
    inner->setSpacing(8);
    if (m_selected) {
        // A project without an entry in the map yields an empty URL here.
        inner->addWidget(buildProjectIconTile(m_selected, m_iconUrls.value(m_selected->id()), 20));
    } else {
        auto* glyph = new IconView(QStringLiteral("filter_list"), 18);
        glyph->setColorRole(&AppColorPalette::textSecondary);
        inner->addWidget(glyph);
    }
    inner->addWidget(m_label);
    auto* expand = new IconView(QStringLiteral("expand_more"), 18);
    expand->setColorRole(&AppColorPalette::textSecondary);
    inner->addWidget(expand);
    // A press on the icon, the name or the arrow lands on the button itself. The loop has to
    // follow the addWidget calls, because findChildren sees only widgets that are already inside
    // the button.
    for (QWidget* child : m_button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_button, &TileButton::clicked, this, &DevSetupProjectFilterButton::openDialog);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_button);
    if (highlighted) {
        m_clear = new IconButton(QStringLiteral("close"), 18);
        setAutomationId(m_clear, QStringLiteral("local-dev-setup-project-filter-clear"));
        m_clear->setToolTip(texts.local_dev_setup_project_filter_clear());
        m_clear->setAccessibleName(texts.local_dev_setup_project_filter_clear());
        // The lambda holds its own copy of the callback and does not reach into this object, which
        // a new choice may cause to be replaced.
        connect(m_clear, &IconButton::clicked, this, [action = m_onSelected] {
            if (action)
                action(std::nullopt);
        });
        layout->addWidget(m_clear);
    }
}

QString DevSetupProjectFilterButton::label() const
{
    return m_label->text();
}

void DevSetupProjectFilterButton::openDialog()
{
    // The dialog gets its own copies of the projects and URLs, and just the id of the chosen
    // project, which is enough to mark its row.
    auto* dialog = new DevSetupProjectFilterDialog(
        m_projects, m_iconUrls, m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt);
    core::spawnDetached(chooseProject(QPointer<QWidget>(this), dialog, m_onSelected));
}

} // namespace corvane::ui

#include "moc_dev_setup_project_filter_button.cpp"
