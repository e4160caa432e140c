#pragma once

#include "missing_dev_tools_dialog_result.h"
#include "ui/kit/modal_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace corvane::ui {

class BoundedScrollArea;
class IconButton;
class MissingDevToolRow;
class ThemedLabel;

// Lists the tools a project needs that are not installed, before a project is
// cloned or opened or remote development is used: one row per tool (its
// install hint, or, while it cannot be installed yet, the text naming what is
// missing), a row for the recommended launch tool, "Clone anyway" / "Open
// anyway" when going on is allowed, and "Install tools" / "Open dev setup".
// The close icon answers dismissed; a click outside gives no answer.
class MissingDevToolsDialog final : public ModalDialog {
    Q_OBJECT
public:
    explicit MissingDevToolsDialog(MissingDevToolsRequest request, QWidget* parent = nullptr);

    const MissingDevToolsRequest& request() const { return m_request; }
    QList<MissingDevToolRow*> rows() const;
    ThemedLabel* bodyLabel() const { return m_body; }
    IconButton* closeIconButton() const { return m_closeIcon; }
    // Null when going on is not allowed.
    QPushButton* proceedButton() const { return m_proceed; }
    QPushButton* primaryButton() const { return m_primary; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    MissingDevToolsRequest m_request;
    IconButton* m_closeIcon;
    ThemedLabel* m_title;
    ThemedLabel* m_body;
    BoundedScrollArea* m_list;
    QPushButton* m_proceed = nullptr;
    QPushButton* m_primary;
};

// Shows the dialog over the context view's route stack; none after a click
// outside.
QCoro::Task<std::optional<MissingDevToolsDialogResult>> showMissingDevToolsDialog(
    QWidget* context, MissingDevToolsRequest request);

} // namespace corvane::ui
