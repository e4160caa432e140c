// The tool settings dialog, its title row and close button, the parser of
// the editor extension's metadata and the editor labels.

#include "dialog_answer.h"
#include "main_window_fixture.h"
#include "support/test_environment.h"

#include "l10n/app_localizations.h"
#include "ui/dialogs/dialog_close_icon_button.h"
#include "ui/dialogs/extension_editor_labels.h"
#include "ui/dialogs/extension_editor_status.h"
#include "ui/dialogs/tool_dialog_title.h"
#include "ui/dialogs/tool_settings_dialog.h"
#include "ui/kit/automation_id.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/kit/tile_button.h"
#include "ui/theme/app_colors.h"
#include "ui/tools/asset_or_icon.h"

#include <QPushButton>

using namespace corvane;
using corvane::testing::MainWindowFixture;
using ui::ExtensionEditorStatus;
using workspace::DeveloperToolStatus;

namespace {

using Entries = QList<ExtensionEditorStatus>;

// Wraps a raw editors value in a one-entry metadata map under the parser's own key, so the parser
// test and the dialog fixture reach the parser by the same route.
QMap<QString, QString> editorsValue(const QString& value)
{
    return { { ExtensionEditorStatus::metadataKey, value } };
}

// Builds an installed tool status whose metadata carries the given editors value. Its version
// label differs from the one the dialog test puts in the request.
DeveloperToolStatus extensionTool(const QString& editors)
{
    DeveloperToolStatus::Fields fields;
    fields.executable = QStringLiteral("corvane-extension");
    fields.name = QStringLiteral("Corvane Extension");
    fields.installed = true;
    fields.versionLabel = QStringLiteral("Teilweise installiert (2/3)");
    fields.installHint = QStringLiteral("Verbindet VS Code und Cursor mit Corvane.");
    fields.metadata = editorsValue(editors);
    return DeveloperToolStatus(fields);
}

} // namespace

// The data tables carry Entries as a column type, which goes through Qt's meta-type system. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<ExtensionEditorStatus>)

class TestToolSettingsDialog : public QObject {
    Q_OBJECT
private:
    // Owns the window that the dialogs open in. Nothing carries over from one test to the next,
    // because init() and cleanup() replace it each time.
    std::unique_ptr<MainWindowFixture> f;

    // Asks the navigator anew on each call, so the texts are those of the page that is current at
    // that moment.
    QWidget* context() const { return f->navigator()->currentPage(); }
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(context()); }

    // Starts the dialog's open() without waiting for its result, since that task lasts as long as
    // the dialog is shown. Callers check the returned pointer before using it.
    ui::ToolSettingsDialog* open(ui::ToolSettingsRequest setup)
    {
        auto* dialog = new ui::ToolSettingsDialog(std::move(setup));
        // The lambda captures nothing and takes both pointers as parameters on purpose. Parameters
        // are copied into the coroutine frame, whereas captures would live in the temporary lambda
        // object, which is gone while the coroutine is still suspended.
        testing::startOpener([](ui::ToolSettingsDialog* shown, ui::RouteStack* stack) -> QCoro::Task<> {
            co_await shown->open(stack);
        }(dialog, f->navigator()));
        return f->openDialog<ui::ToolSettingsDialog>();
    }
    // A missing block or label yields a null string, so a comparison fails with a readable
    // mismatch instead of a crash. A null QString equals an empty one, so this cannot tell a
    // missing label from a blank one; use findChild where that matters.
    static QString textIn(QWidget* block, const QString& name)
    {
        const auto* label = block ? block->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and also before each data row, so every row
    // gets its own window.
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void theParserReadsTheEditorsValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<Entries>("expected");
        QTest::newRow("absent or blank") << "  " << Entries {};
        // Splitting at ";" gives five pieces, of which three survive: "=orphan" has no id and
        // "antigravity" has no equals sign. The spaces around "cursor = missing" are trimmed, and
        // the trailing bar after "unavailable" leaves an absent path, not an empty one.
        QTest::newRow("five pieces")
            << "code=installed|/usr/local/bin/code;  cursor = missing ;=orphan;antigravity;code-server=unavailable|"
            << Entries { { "code", "installed", QStringLiteral("/usr/local/bin/code") },
                   { "cursor", "missing", std::nullopt }, { "code-server", "unavailable", std::nullopt } };
        // A piece with a path but no status is kept, with an empty status. Compare "code=" in the
        // next row, which has neither and is dropped.
        QTest::newRow("a bar right after the equals sign")
            << "code=|/usr/local/bin/code" << Entries { { "code", "", QStringLiteral("/usr/local/bin/code") } };
        // Of the seven pieces only cursor remains: two are empty, "code=" and "x=" have no status
        // or path, "=x" has no id, and the last row entry shows that spaces around the bar are
        // trimmed too.
        QTest::newRow("empty pieces and parts") << ";;code=;=x; cursor = installed | /opt/cursor ;x="
                                                << Entries { { "cursor", "installed", QStringLiteral("/opt/cursor") } };
        // The parser does not filter by known ids or statuses and does not sort: zed stays ahead
        // of code, as written.
        QTest::newRow("other ids and statuses kept in order")
            << "zed=broken;code=missing"
            << Entries { { "zed", "broken", std::nullopt }, { "code", "missing", std::nullopt } };
    }
    void theParserReadsTheEditorsValue()
    {
        QFETCH(QString, value);
        QFETCH(Entries, expected);
        QCOMPARE(ExtensionEditorStatus::parseFromMetadata(editorsValue(value)), expected);
        // Here the key itself is absent, while the first row has the key with a blank value. Both
        // must give an empty list.
        QVERIFY(ExtensionEditorStatus::parseFromMetadata({}).isEmpty());
    }

    // Covers the two text lookups apart from the dialog: ids to editor names, and entries to
    // status lines.
    void theEditorLabels()
    {
        QCOMPARE(
            ui::extensionEditorLabel(texts(), QStringLiteral("code")), texts().local_tool_extension_editor_vscode());
        QCOMPARE(ui::extensionEditorLabel(texts(), QStringLiteral("code-server")),
            texts().local_tool_extension_editor_code_server());
        // An id without a translation is shown as it is, so an editor the app does not know still
        // gets a readable row.
        QCOMPARE(ui::extensionEditorLabel(texts(), QStringLiteral("zed")), QStringLiteral("zed"));
        // Only the installed status adds the path, trimmed and on a second line. The next two
        // entries carry a path as well, and it must not appear in their labels.
        const ExtensionEditorStatus installed { "code", "installed", QStringLiteral(" /usr/local/bin/code ") };
        QCOMPARE(ui::extensionEditorStatusLabel(texts(), installed),
            texts().local_tool_extension_status_installed() + QStringLiteral("\n/usr/local/bin/code"));
        const ExtensionEditorStatus missing { "code", "missing", QStringLiteral("/usr/local/bin/code") };
        QCOMPARE(ui::extensionEditorStatusLabel(texts(), missing), texts().local_tool_extension_status_missing());
        // An empty status reads as unavailable, which is the case the parser produces for
        // "code=|/usr/local/bin/code".
        const ExtensionEditorStatus empty { "code", "", QStringLiteral("/usr/local/bin/code") };
        QCOMPARE(ui::extensionEditorStatusLabel(texts(), empty), texts().local_tool_extension_status_unavailable());
    }

    // Opens the dialog with every optional part filled in, checks the rows, texts and colours,
    // then clicks each action and closes it.
    void theEditorsSectionShowsEachEditor()
    {
        // The callbacks hold these counters by reference, so they have to outlive the dialog's
        // last click.
        int revealed = 0;
        int configured = 0;
        int uninstalled = 0;
        ui::ToolSettingsRequest setup;
        // One editor for each status colour, plus antigravity with an empty status and a path.
        setup.status = extensionTool(QStringLiteral(
            "code=installed|/usr/local/bin/code;cursor=missing;code-server=unavailable;antigravity=|/opt/ag"));
        setup.installHint = QStringLiteral("Verbindet VS Code und Cursor mit Corvane.");
        setup.versionLabel = QStringLiteral("2 von 3 Editoren");
        // The surrounding spaces are deliberate: the path row is expected to show the trimmed
        // path.
        setup.installPath = QStringLiteral("  /Users/lena/.vscode/extensions/corvane  ");
        setup.infoText = QStringLiteral("Cursor muss einmal gestartet werden, bevor die Erweiterung installiert wird.");
        setup.onOpenInstallPath = [&revealed] { ++revealed; };
        setup.onConfigure = [&configured] { ++configured; };
        setup.configureLabel = texts().local_action_configure();
        setup.onUninstall = [&uninstalled] { ++uninstalled; };
        ui::ToolSettingsDialog* dialog = open(setup);
        QVERIFY(dialog);

        // The title and icon come from the tool status, as the request is given neither.
        auto* title = dialog->findChild<ui::ToolDialogTitle*>();
        QCOMPARE(title->title(), QStringLiteral("Corvane Extension"));
        QCOMPARE(title->icon()->assetPath(), std::optional(QStringLiteral("assets/tech-icons/vscode.png")));
        QVERIFY(dialog->block(QStringLiteral("local-tool-settings-hint")));
        // The info block appears because its text differs from the hint; the data-driven test
        // below covers equal texts.
        QVERIFY(dialog->block(QStringLiteral("local-tool-settings-info")));
        QCOMPARE(textIn(dialog->block(QStringLiteral("local-tool-settings-path")),
                     QStringLiteral("local-tool-settings-path-text")),
            QStringLiteral("/Users/lena/.vscode/extensions/corvane"));

        QWidget* editors = dialog->block(QStringLiteral("local-tool-settings-editors"));
        QVERIFY(editors);
        // The id is passed as the failure message, so a failed run names the missing row.
        for (const char* id : { "code", "cursor", "code-server", "antigravity" })
            QVERIFY2(
                editors->findChild<QWidget*>(QStringLiteral("local-tool-settings-editor-") + QLatin1String(id)), id);
        auto* code = editors->findChild<QWidget*>(QStringLiteral("local-tool-settings-editor-code"));
        QCOMPARE(textIn(code, QStringLiteral("local-tool-settings-row-title")),
            texts().local_tool_extension_editor_vscode());
        QCOMPARE(textIn(code, QStringLiteral("local-tool-settings-row-subtitle")),
            texts().local_tool_extension_status_installed() + QStringLiteral("\n/usr/local/bin/code"));
        // Follows pointers without checking them, so it may only be used after the loop above has
        // shown that the rows exist.
        const auto glyphColour = [&](const QString& id) {
            return editors->findChild<QWidget*>(QStringLiteral("local-tool-settings-editor-") + id)
                ->findChild<ui::AssetOrIcon*>()
                ->glyphColor();
        };
        // The colours are compared while the light theme is active, before setDark(true) further
        // down changes it.
        const ui::AppColorPalette& palette = ui::AppColors::of(dialog);
        QCOMPARE(glyphColour(QStringLiteral("code")), palette.success);
        QCOMPARE(glyphColour(QStringLiteral("cursor")), palette.warning);
        QCOMPARE(glyphColour(QStringLiteral("code-server")), palette.textSecondary);
        // An empty status (the "|" right after "="): the grey of "not found".
        QCOMPARE(glyphColour(QStringLiteral("antigravity")), palette.textSecondary);

        f->saveScreenshot(QStringLiteral("tool-settings-editors-light"));
        f->setDark(true);
        f->saveScreenshot(QStringLiteral("tool-settings-editors-dark"));
        // Returns to the light theme so that the clicks below run in the state the dialog was
        // opened in.
        f->setDark(false);

        // The reveal block is a plain push button, while the other two are tiles. The casts must
        // match these classes, as a failed cast would give a null pointer.
        qobject_cast<QPushButton*>(dialog->block(QStringLiteral("local-tool-settings-reveal")))->click();
        qobject_cast<ui::TileButton*>(dialog->block(QStringLiteral("local-tool-settings-configure")))->click();
        qobject_cast<ui::TileButton*>(dialog->block(QStringLiteral("local-tool-settings-uninstall")))->click();
        // Each action has run exactly once, and the dialog must still be open afterwards because
        // the checks below go on using it.
        QCOMPARE(revealed, 1);
        QCOMPARE(configured, 1);
        QCOMPARE(uninstalled, 1);
        QCOMPARE(textIn(dialog->block(QStringLiteral("local-tool-settings-uninstall")),
                     QStringLiteral("local-tool-settings-row-subtitle")),
            texts().local_tool_uninstall_description(QStringLiteral("Corvane Extension")));
        // The request has no onClose, so the button closes the dialog itself. The check retries
        // because the closing may need further turns of the event loop.
        dialog->closeIconButton()->click();
        QTRY_VERIFY(f->openDialogs().isEmpty());
    }

    // Only the info block needs an expected column, since it depends on two inputs. Whether the
    // hint and path show follows from each text alone.
    void blocksShowOnlyWithSomethingToShow_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("infoShown");
        QTest::newRow("info equal to the hint") << "Versionsverwaltung"
                                                << "Versionsverwaltung"
                                                << "" << false;
        // The info trims to the same text as the hint and is hidden, so the comparison must be
        // made on trimmed texts. The single space as path counts as no path.
        QTest::newRow("info equal once trimmed") << "Versionsverwaltung"
                                                 << "  Versionsverwaltung \n"
                                                 << " " << false;
        QTest::newRow("blank info") << "Versionsverwaltung"
                                    << "   "
                                    << "" << false;
        // The reverse case: with no hint, the info has nothing to repeat and is shown, and a real
        // path brings up the path row and its reveal button.
        QTest::newRow("other info") << ""
                                    << "Homebrew fehlt."
                                    << "/opt/homebrew/bin/asdf" << true;
    }
    void blocksShowOnlyWithSomethingToShow()
    {
        QFETCH(QString, hint);
        QFETCH(QString, info);
        QFETCH(QString, path);
        QFETCH(bool, infoShown);
        ui::ToolSettingsRequest setup;
        // The status has no metadata and the request no configure or uninstall action, which is
        // why the editors and actions blocks must be absent below.
        DeveloperToolStatus::Fields fields;
        fields.executable = QStringLiteral("asdf");
        fields.name = QStringLiteral("asdf");
        setup.status = DeveloperToolStatus(fields);
        setup.installHint = hint;
        setup.infoText = info;
        setup.installPath = path;
        setup.versionLabel = QStringLiteral("0.16.7");
        // A reveal action without a path still shows no path row.
        setup.onOpenInstallPath = [] {};
        ui::ToolSettingsDialog* dialog = open(setup);
        QVERIFY(dialog);
        // Comparing two booleans checks both directions: the block is there for a text and gone
        // for a blank one.
        QCOMPARE(dialog->block(QStringLiteral("local-tool-settings-hint")) != nullptr, !hint.trimmed().isEmpty());
        QCOMPARE(dialog->block(QStringLiteral("local-tool-settings-info")) != nullptr, infoShown);
        QCOMPARE(dialog->block(QStringLiteral("local-tool-settings-path")) != nullptr, !path.trimmed().isEmpty());
        QCOMPARE(dialog->block(QStringLiteral("local-tool-settings-reveal")) != nullptr, !path.trimmed().isEmpty());
        QVERIFY(dialog->block(QStringLiteral("local-tool-settings-version")));
        QVERIFY(!dialog->block(QStringLiteral("local-tool-settings-editors")));
        QVERIFY(!dialog->block(QStringLiteral("local-tool-settings-actions")));
        // A click outside closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(f->openDialogs().isEmpty());
    }

    // Sets a configure action without a label or description, and a close action that leaves the
    // dialog open.
    void aConfigureRowWithoutTextsReadsConfigure()
    {
        bool closed = false;
        ui::ToolSettingsRequest setup;
        DeveloperToolStatus::Fields fields;
        fields.executable = QStringLiteral("git");
        fields.name = QStringLiteral("Git");
        setup.status = DeveloperToolStatus(fields);
        setup.onConfigure = [] {};
        setup.onClose = [&closed] { closed = true; };
        ui::ToolSettingsDialog* dialog = open(setup);
        QVERIFY(dialog);
        QWidget* configure = dialog->block(QStringLiteral("local-tool-settings-configure"));
        QCOMPARE(textIn(configure, QStringLiteral("local-tool-settings-row-title")), texts().local_action_configure());
        // Without a description the subtitle label must not exist at all, so this looks for the
        // widget instead of comparing its text.
        QVERIFY(!configure->findChild<QLabel*>(QStringLiteral("local-tool-settings-row-subtitle")));
        QVERIFY(!dialog->block(QStringLiteral("local-tool-settings-uninstall")));
        // The close button runs the opener's action (which closes it there).
        QCOMPARE(dialog->closeIconButton()->toolTip(), texts().corvane_action_close());
        QVERIFY(dialog->closeIconButton()->width() >= 36);
        dialog->closeIconButton()->click();
        // Checked at once, without retrying: the close action runs within the click itself.
        QVERIFY(closed);
        // The close action only set a flag, so the dialog is still open and is ended here, before
        // the fixture is destroyed.
        dialog->dismissWithoutResult();
    }
};

// The include that follows brings in the moc output, which a Q_OBJECT class defined in a .cpp file
// needs.
CORVANE_TEST_MAIN(TestToolSettingsDialog)
#include "tst_tool_settings_dialog.moc"
