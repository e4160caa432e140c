// The Homebrew consent and the missing developer tools dialog, alone and
// through the main window's opener.

#include "dialog_answer.h"
#include "main_window_fixture.h"
#include "support/test_environment.h"

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "ui/dialogs/brew_install_confirm_dialog.h"
#include "ui/dialogs/missing_dev_tool_row.h"
#include "ui/dialogs/missing_dev_tools_dialog.h"
#include "ui/kit/action_bar.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/route_stack.h"
#include "ui/kit/themed_label.h"
#include "ui/main_window/main_scaffold.h"
#include "ui/main_window/main_scaffold_state.h"
#include "workspace/process/homebrew_shell.h"

#include <QLabel>
#include <QPushButton>

using namespace corvane;
using corvane::testing::MainWindowFixture;
using ui::BrewInstallConsent;
using ui::MissingDevToolsDialogResult;
using workspace::DeveloperToolStatus;

namespace {

// Only a tool's own texts and its installEnabled flag vary here; the version label is the same for
// every tool built this way. Without infoText the field stays unset, which is not the same as an
// empty text.
DeveloperToolStatus tool(const QString& executable, const QString& name, bool installEnabled,
    const QString& installHint, std::optional<QString> infoText = std::nullopt)
{
    DeveloperToolStatus::Fields fields;
    fields.executable = executable;
    fields.name = name;
    fields.installEnabled = installEnabled;
    fields.installHint = installHint;
    fields.infoText = std::move(infoText);
    fields.versionLabel = QStringLiteral("Nicht installiert");
    return DeveloperToolStatus(fields);
}

// Node.js can be installed; the Flutter plug-in waits for asdf.
QList<DeveloperToolStatus> missingTools()
{
    // Built field by field, as tool() sets neither a version label of its own nor metadata. The
    // order of the returned list matters too: theRowsTellHowToGetEachTool() expects Node.js at
    // index 0 and Flutter at index 1.
    DeveloperToolStatus::Fields flutter;
    flutter.executable = QStringLiteral("asdf-plugin-flutter");
    flutter.name = QStringLiteral("Flutter");
    flutter.installEnabled = false;
    flutter.installHint = QStringLiteral("Flutter über asdf installieren");
    flutter.versionLabel = QStringLiteral("asdf fehlt");
    flutter.metadata.insert(QStringLiteral("pluginName"), QStringLiteral("flutter"));
    return { tool(QStringLiteral("nodejs-tool"), QStringLiteral("Node.js"), true,
                 QStringLiteral("JavaScript-Laufzeit für Web-Projekte"), QStringLiteral("Wird über asdf verwaltet.")),
        DeveloperToolStatus(flutter) };
}

} // namespace

// Each test starts an opener through startOpener(), fetches the dialog from the fixture, clicks,
// waits for done and only then reads the value. Awaiting the opener directly would not work,
// because it completes only after the click that the test itself has still to make.
class TestConfirmationDialogs : public QObject {
    Q_OBJECT
private:
    // Rebuilt by init() and dropped by cleanup(). Qt Test runs that pair around each data row as
    // well as around each plain test, so an open dialog or a theme switch does not reach the next
    // row.
    std::unique_ptr<MainWindowFixture> f;

    QWidget* context() const { return f->navigator()->currentPage(); }
    // Most expected strings are looked up here and not written out, so the tests check which
    // message a dialog chose and with which argument. A change of wording alone leaves them
    // passing.
    const l10n::AppLocalizations& texts() const { return l10n::AppLocalizations::of(context()); }

    // Expects the light theme on entry, since the first picture is taken without setting it. It
    // switches back at the end, so the steps that follow a screenshot run in the light theme
    // again.
    void screenshots(const QString& name)
    {
        f->saveScreenshot(name + QStringLiteral("-light"));
        f->setDark(true);
        f->saveScreenshot(name + QStringLiteral("-dark"));
        f->setDark(false);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void theConsentShowsTheCommandThatRuns()
    {
        // One shell gives both the dialog its command and the test its expected text, so the two
        // cannot differ through separate settings.
        const workspace::HomebrewShell homebrew;
        const auto answer = testing::startOpener(ui::showBrewInstallConfirmDialog(context(), homebrew));
        auto* dialog = f->openDialog<ui::BrewInstallConfirmDialog>();
        QVERIFY(dialog);
        // The same text the Terminal is given, with the installer's address.
        QCOMPARE(dialog->installCommand(), homebrew.interactiveInstallCommand());
        QVERIFY(dialog->installCommand().contains(workspace::HomebrewShell::defaultInstallerUrl()));
        // The user has to be able to select the command with the mouse in order to copy it.
        QVERIFY(dialog->commandLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(dialog->proceedButton()->text(), texts().local_brew_install_confirm_proceed());
        // The buttons wrap onto two lines; each line ends at the right edge.
        auto* actions = dialog->findChild<ui::ActionBar*>();
        // findChild() gives null when there is no such child, and QVERIFY leaves the test function
        // on failure, so the lines below can use the pointer.
        QVERIFY(actions);
        // Positions are final only once the layout has run, so this polls until the proceed button
        // stands lower than the cancel button. The exact comparisons below rely on that wrapped
        // state.
        QTRY_VERIFY(dialog->proceedButton()->y() > dialog->cancelButton()->y());
        QCOMPARE(dialog->proceedButton()->geometry().right(), actions->contentsRect().right());
        QCOMPARE(dialog->manualButton()->geometry().right(), actions->contentsRect().right());
        // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. A cancel
        // button at x 100 and 80 wide has right() 179; with a spacing of, say, 8 the manual button
        // must start at 179 + 1 + 8 = 188.
        QCOMPARE(dialog->cancelButton()->geometry().right() + 1 + ui::ActionBar::spacing,
            dialog->manualButton()->geometry().left());
        screenshots(QStringLiteral("brew-install-consent"));
        dialog->manualButton()->click();
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional<BrewInstallConsent>(BrewInstallConsent::manual));
    }

    // The cancel button and the close icon both count as a decision and give cancelled. A click
    // outside gives an empty optional, so callers can tell the two apart.
    void theConsentAnswers_data()
    {
        QTest::addColumn<QString>("control");
        // A cell must have exactly its column's type, which is why the enum values are wrapped in
        // std::optional before they are streamed in.
        QTest::addColumn<std::optional<BrewInstallConsent>>("expected");
        QTest::newRow("proceed") << "proceed" << std::optional(BrewInstallConsent::proceed);
        QTest::newRow("cancel") << "cancel" << std::optional(BrewInstallConsent::cancelled);
        QTest::newRow("close icon") << "close" << std::optional(BrewInstallConsent::cancelled);
        QTest::newRow("click outside") << "outside" << std::optional<BrewInstallConsent>();
    }
    void theConsentAnswers()
    {
        QFETCH(QString, control);
        QFETCH(std::optional<BrewInstallConsent>, expected);
        const auto answer
            = testing::startOpener(ui::showBrewInstallConfirmDialog(context(), workspace::HomebrewShell()));
        auto* dialog = f->openDialog<ui::BrewInstallConfirmDialog>();
        QVERIFY(dialog);
        // The last branch takes every other control name as a click outside, so a new row in the
        // data needs its own branch here. The point (4, 4) is inside the dialog widget, near its
        // top left corner, yet counts as outside the dialog's content.
        if (control == QLatin1String("proceed"))
            dialog->proceedButton()->click();
        else if (control == QLatin1String("cancel"))
            dialog->cancelButton()->click();
        else if (control == QLatin1String("close"))
            dialog->closeIconButton()->click();
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        // The value may be read only after this wait: until the opener completes, the outer
        // optional is empty and must not be dereferenced.
        QTRY_VERIFY(answer->done);
        // There are two optionals: the outer one belongs to DialogAnswer and says that the opener
        // returned, the inner one is the dialog's answer. Only the outer is dereferenced, so
        // "click outside" compares an empty inner optional with the expected empty one.
        QCOMPARE(*answer->value, expected);
    }

    // The name counts only for a clone: "opening" carries one and still expects the general body
    // text. allowProceedAnyway decides whether the second button exists at all, as the "remote
    // development" row shows.
    void theMissingToolsTextsFollowTheRequest_data()
    {
        QTest::addColumn<bool>("forClone");
        QTest::addColumn<QString>("projectName");
        QTest::addColumn<bool>("allowProceedAnyway");
        QTest::newRow("clone of a named project") << true << "Kundenportal" << true;
        QTest::newRow("clone without a name") << true << "" << true;
        QTest::newRow("opening") << false << "Kundenportal" << true;
        QTest::newRow("remote development") << false << "" << false;
    }
    void theMissingToolsTextsFollowTheRequest()
    {
        QFETCH(bool, forClone);
        QFETCH(QString, projectName);
        QFETCH(bool, allowProceedAnyway);
        ui::MissingDevToolsRequest request;
        request.tools = missingTools();
        request.forClone = forClone;
        request.allowProceedAnyway = allowProceedAnyway;
        // An empty cell stands for no name: the request's field is then left unset and not filled
        // with an empty string.
        if (!projectName.isEmpty())
            request.projectName = projectName;
        const auto answer = testing::startOpener(ui::showMissingDevToolsDialog(context(), request));
        auto* dialog = f->openDialog<ui::MissingDevToolsDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->bodyLabel()->text(),
            forClone && !projectName.isEmpty() ? texts().local_missing_tools_clone_body(projectName)
                                               : texts().local_missing_tools_body());
        QCOMPARE(dialog->primaryButton()->text(),
            forClone ? texts().local_missing_tools_install_action() : texts().local_missing_tools_open_dev_setup());
        // The button is a null pointer when it is not allowed, so its presence is settled before
        // its text is read below.
        QCOMPARE(dialog->proceedButton() != nullptr, allowProceedAnyway);
        // The first three rows answer through the proceed button, the last one through the primary
        // button, so both results are reached.
        if (allowProceedAnyway) {
            QCOMPARE(dialog->proceedButton()->text(),
                forClone ? texts().local_missing_tools_clone_anyway() : texts().local_missing_tools_open_anyway());
            dialog->proceedButton()->click();
        } else {
            dialog->primaryButton()->click();
        }
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value,
            std::optional(allowProceedAnyway ? MissingDevToolsDialogResult::proceedAnyway
                                             : MissingDevToolsDialogResult::openDevSetup));
    }

    void theRowsTellHowToGetEachTool()
    {
        ui::MissingDevToolsRequest request;
        request.tools = missingTools();
        request.launchToolLabel = QStringLiteral("Cursor");
        request.forClone = true;
        // The markup is deliberate input: a label that detects rich text would show the 2 in bold
        // and hide the tags. The plain text format checked below prevents that.
        request.projectName = QStringLiteral("Kundenportal <b>2</b>");
        const auto answer = testing::startOpener(ui::showMissingDevToolsDialog(context(), request));
        auto* dialog = f->openDialog<ui::MissingDevToolsDialog>();
        QVERIFY(dialog);
        const QList<ui::MissingDevToolRow*> rows = dialog->rows();
        // Two tools and the launch tool make three rows, with the launch tool last. The size is
        // compared first because at() needs a valid index, and a failed QCOMPARE ends the test
        // here.
        QCOMPARE(rows.size(), 3);
        // Installable: its hint; waiting for a prerequisite: what is missing.
        QCOMPARE(rows.at(0)->title(), QStringLiteral("Node.js"));
        // Node.js has an info text as well, but a tool that can be installed is described by its
        // install hint.
        QCOMPARE(rows.at(0)->description(), QStringLiteral("JavaScript-Laufzeit für Web-Projekte"));
        QCOMPARE(rows.at(1)->title(), QStringLiteral("Flutter"));
        // Flutter has an install hint too, but with installEnabled false it is not shown. This
        // comparison ties the row to the shared helper, and the next one pins down which message
        // the helper picks.
        QCOMPARE(
            rows.at(1)->description(), l10n::LocalClientMessages::localizedToolInfoText(texts(), request.tools.at(1)));
        QCOMPARE(rows.at(1)->description(), texts().local_tool_info_requires_asdf_plugin(QStringLiteral("Flutter")));
        QCOMPARE(rows.at(2)->title(), QStringLiteral("Cursor"));
        QCOMPARE(rows.at(2)->description(), texts().local_missing_tools_launch_tool_hint(QStringLiteral("Cursor")));
        // The project name is shown as written.
        QCOMPARE(dialog->bodyLabel()->textFormat(), Qt::PlainText);
        screenshots(QStringLiteral("missing-tools"));
        dialog->closeIconButton()->click();
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, std::optional(MissingDevToolsDialogResult::dismissed));
    }

    // The tool list may be empty: the launch tool's label alone is enough for a dialog with a row.
    void aLaunchToolAloneIsOneRow()
    {
        ui::MissingDevToolsRequest request;
        request.launchToolLabel = QStringLiteral("VS Code");
        const auto answer = testing::startOpener(ui::showMissingDevToolsDialog(context(), request));
        auto* dialog = f->openDialog<ui::MissingDevToolsDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->rows().size(), 1);
        QCOMPARE(dialog->rows().at(0)->title(), QStringLiteral("VS Code"));
        // The click is there to let the opener finish before the test ends; its result is not
        // compared.
        dialog->primaryButton()->click();
        QTRY_VERIFY(answer->done);
    }

    void theWindowOpensItAndAClickOutsideGivesNone()
    {
        // The main scaffold is reached through home() below, so the signed-in shell has to be open
        // first.
        QVERIFY(f->openSignedInShell());
        ui::MissingDevToolsRequest request;
        request.tools = missingTools();
        request.allowProceedAnyway = false;
        // Takes the route through the main window's state instead of calling the free function,
        // and must hand back the same kind of answer.
        const auto answer = testing::startOpener(f->home()->state().showMissingDevToolsDialog(request));
        auto* dialog = f->openDialog<ui::MissingDevToolsDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->proceedButton());
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(answer->done);
        // Here too a click outside leaves the inner optional empty, whereas the close icon in
        // theRowsTellHowToGetEachTool() gives dismissed.
        QCOMPARE(*answer->value, std::optional<MissingDevToolsDialogResult>());
    }
};

// The include below brings in the meta-object code that moc generates for this class, needed
// because Q_OBJECT stands in a .cpp file.
CORVANE_TEST_MAIN(TestConfirmationDialogs)
#include "tst_confirmation_dialogs.moc"
