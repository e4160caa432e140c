/*
 * Checks how tool ids, install jobs and token states are turned into glyph names, image paths,
 * labels and colours, and how one widget draws an image or a glyph. Most tests are tables whose
 * rows go through two entry points, one taking a whole status object and one taking less or
 * another type, and both must agree. The language, the desktop palette and the current time are
 * fixed by the tests, so the results do not depend on the machine.
 */
#include "ui_test_fixture.h"

#include "l10n/app_localizations.h"
#include "ui/kit/asset_images.h"
#include "ui/theme/app_colors.h"
#include "ui/tools/asset_or_icon.h"
#include "ui/tools/install_task_status.h"
#include "ui/tools/token_validity.h"
#include "ui/tools/tool_icons.h"

#include <QTest>

using namespace corvane;
using namespace corvane::ui;
using workspace::DeveloperToolStatus;
using workspace::ToolInstallTaskStatus;

// Lets the enum be a column type for addColumn and QFETCH. The macro has to stand outside any
// namespace and ahead of its first use.
Q_DECLARE_METATYPE(ToolInstallTaskStatus)

namespace {

// The texts are looked up once and kept for the whole run, so the returned reference stays valid.
// Asking for "en" makes the expected labels independent of the system language.
const l10n::AppLocalizations& english()
{
    static const auto texts = l10n::lookupAppLocalizations(QStringLiteral("en"));
    return *texts;
}

// The id also serves as the name; fields not set here keep their defaults.
DeveloperToolStatus tool(const QString& executable, bool installed, const QString& installLabel = {})
{
    DeveloperToolStatus::Fields fields;
    fields.name = executable;
    fields.executable = executable;
    fields.installed = installed;
    fields.installLabel = installLabel;
    return DeveloperToolStatus(fields);
}

} // namespace

class TestToolPresentation : public QObject {
    Q_OBJECT
private slots:
    // Expected colours come from the light palette while the code under test uses the current one,
    // so every test has to start in light.
    void init() { testing::resetToLightDesktop(); }

    void glyphsByExactId_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("glyph");
        // Not installed, and still its own glyph: for an id with a glyph the install state plays
        // no part.
        QTest::newRow("git") << "git" << false << "merge_type";
        QTest::newRow("brew") << "brew" << true << "local_cafe";
        QTest::newRow("token") << "gitlab-token" << true << "hub";
        QTest::newRow("claude desktop shares") << "claude-desktop" << true << "chat_bubble_outline";
        QTest::newRow("code-server shares") << "code-server" << false << "code";
        QTest::newRow("xcode clt shares") << "xcode-clt" << true << "phone_iphone";
        QTest::newRow("extension") << "corvane-extension" << true << "extension";
        QTest::newRow("cv") << "cv" << true << "terminal";
        // An id without a glyph of its own shows the install state instead, as this row and the
        // next do for one and the same plug-in.
        QTest::newRow("plug-in installed") << "asdf-plugin-java" << true << "check_circle_outline";
        QTest::newRow("plug-in missing") << "asdf-plugin-java" << false << "error_outline";
        QTest::newRow("chrome has no glyph") << "chrome" << false << "error_outline";
        // The capital letter makes this an unknown id, so it gets the fallback glyph and not
        // "merge_type".
        QTest::newRow("case counts") << "Git" << true << "check_circle_outline";
    }
    void glyphsByExactId()
    {
        QFETCH(QString, executable);
        QFETCH(bool, installed);
        QFETCH(QString, glyph);
        QCOMPARE(toolIcon(tool(executable, installed)), glyph);
        QCOMPARE(toolIconForExecutable(executable, installed), glyph);
    }

    void theFallbackGlyphDefaultsToInstalled()
    {
        // Left out, the second argument counts as true; an id without a glyph would otherwise give
        // "error_outline".
        QCOMPARE(toolIconForExecutable(QStringLiteral("asdf-plugin-ruby")), QStringLiteral("check_circle_outline"));
    }

    // An empty file name means that the tool has no image and no path may be returned.
    void imagesByExactId_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("file");
        QTest::newRow("git") << "git"
                             << "git.png";
        QTest::newRow("bash") << "bash"
                              << "git.png";
        QTest::newRow("nginx") << "nginx"
                               << "nginx.png";
        QTest::newRow("java plug-in") << "asdf-plugin-java"
                                      << "java.png";
        // Python and PHP share the nodejs.png image, while the Go plug-in below has none. The
        // "asdf-plugin-" prefix alone therefore decides nothing; each id is matched whole.
        QTest::newRow("python plug-in") << "asdf-plugin-python"
                                        << "nodejs.png";
        QTest::newRow("php plug-in") << "asdf-plugin-php"
                                     << "nodejs.png";
        QTest::newRow("code-server") << "code-server"
                                     << "vscode.png";
        QTest::newRow("extension") << "corvane-extension"
                                   << "vscode.png";
        QTest::newRow("claude") << "claude"
                                << "claude-code.png";
        QTest::newRow("xcode-clt") << "xcode-clt"
                                   << "xcode.png";
        QTest::newRow("other plug-in") << "asdf-plugin-golang"
                                       << "";
        QTest::newRow("android") << "android-sdk"
                                 << "";
        QTest::newRow("token") << "gitlab-token"
                               << "gitlab.png";
    }
    void imagesByExactId()
    {
        QFETCH(QString, executable);
        QFETCH(QString, file);
        const std::optional<QString> path = toolAssetPath(tool(executable, true));
        if (file.isEmpty()) {
            QVERIFY(!path);
        } else {
            QCOMPARE(path, QStringLiteral("assets/tech-icons/") + file);
            // The app has every image the table names.
            QVERIFY2(AssetImages::exists(*path), qPrintable(*path));
        }
        // Holds for tools without an image too: both functions then return an empty optional.
        QCOMPARE(toolAssetPathForExecutable(executable), path);
    }

    void assetOrIconDrawsTheImageElseTheGlyph()
    {
        // Both an image and a glyph are given; the image wins as long as its file exists.
        AssetOrIcon image(toolAssetPathForExecutable(QStringLiteral("code-server")), QStringLiteral("code"), 32);
        QVERIFY(image.showsImage());
        QCOMPARE(image.size(), QSize(32, 32));

        // A path is not enough: when its file does not exist, the view falls back to the glyph.
        AssetOrIcon missingFile(QStringLiteral("assets/tech-icons/none.png"), QStringLiteral("android"), 20);
        QVERIFY(!missingFile.showsImage());

        AssetOrIcon glyph(std::nullopt, QStringLiteral("android"), 20);
        QVERIFY(!glyph.showsImage());
        QCOMPARE(glyph.glyphColor(), AppColors::current().textPrimary);
        // A role names a member of the palette, not a colour, so the expected value is read from
        // the current palette.
        glyph.setColorRole(&AppColorPalette::warning);
        QCOMPARE(glyph.glyphColor(), AppColors::current().warning);
        // A fixed colour takes the place of the role set before.
        glyph.setColor(Qt::magenta);
        QCOMPARE(glyph.glyphColor(), QColor(Qt::magenta));

        // The picture differs from the blank view in both forms.
        for (QWidget* view : { static_cast<QWidget*>(&image), static_cast<QWidget*>(&glyph) }) {
            const QImage drawn = view->grab().toImage();
            // Same size and format as the grab, so the two images can differ only in their pixels.
            QImage blank(drawn.size(), drawn.format());
            blank.fill(Qt::transparent);
            QVERIFY(drawn != blank);
        }
    }

    // label is for a tool that is not installed, startLabel for one that only has to be started.
    // They differ in the running row alone: "Installing…" against "Starting…".
    void jobStatusLabelsAndColours_data()
    {
        QTest::addColumn<ToolInstallTaskStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("startLabel");
        QTest::addColumn<QColor>("colour");
        const AppColorPalette& colors = AppColorPalette::light();
        QTest::newRow("queued") << ToolInstallTaskStatus::queued << "Queued"
                                << "Queued" << colors.textSecondary;
        QTest::newRow("running") << ToolInstallTaskStatus::running << "Installing…"
                                 << "Starting…" << colors.primary;
        QTest::newRow("success") << ToolInstallTaskStatus::success << "Completed"
                                 << "Completed" << colors.success;
        // A failed job is shown as a warning. The last check of the test also keeps the warning
        // and danger colours from becoming the same.
        QTest::newRow("failure") << ToolInstallTaskStatus::failure << "Failed"
                                 << "Failed" << colors.warning;
        QTest::newRow("cancelled") << ToolInstallTaskStatus::cancelled << "Cancelled"
                                   << "Cancelled" << colors.textSecondary;
    }
    void jobStatusLabelsAndColours()
    {
        QFETCH(ToolInstallTaskStatus, status);
        QFETCH(QString, label);
        QFETCH(QString, startLabel);
        QFETCH(QColor, colour);
        // Same id and same status as in the second call below, so the different label can come
        // only from the installed flag and the install label.
        QCOMPARE(installTaskStatusLabel(english(), status, tool(QStringLiteral("docker"), false)), label);
        // Docker Desktop installed but not running is started.
        const DeveloperToolStatus start
            = tool(QStringLiteral("docker"), true, QStringLiteral("Docker Desktop starten"));
        QCOMPARE(installTaskStatusLabel(english(), status, start), startLabel);
        QCOMPARE(installTaskStatusColor(status), colour);
        QVERIFY(installTaskStatusColor(ToolInstallTaskStatus::failure) != AppColors::current().danger);
    }

    void tokenValidity_data()
    {
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("secondsLeft"); // -999999: no expiry
        QTest::addColumn<QString>("label");
        // A marker far from the other values; the test turns it into an empty expiry and adds no
        // seconds.
        constexpr qint64 none = -999999;
        // Valid and with an hour left, yet neither counts without a token. The next row does the
        // same for a token that is not valid: its remaining hour is not shown.
        QTest::newRow("no token") << false << true << qint64(3600) << "No token stored locally";
        QTest::newRow("invalid") << true << false << qint64(3600) << "Token is invalid or expired";
        QTest::newRow("no expiry") << true << true << none << "Expiry not available";
        // Less than a minute is shown as one minute and not as zero.
        QTest::newRow("30 s") << true << true << qint64(30) << "1 minute left";
        QTest::newRow("a second ago") << true << true << qint64(-1) << "Expired";
        // Whole units are counted downwards: 25 hours hold one full day, and the hour left over is
        // dropped.
        QTest::newRow("25 h") << true << true << qint64(25 * 3600) << "1 day left";
        // 6 * 3600 - 60 is 21540 seconds, one minute short of six hours, so the label says 5.
        QTest::newRow("5 h 59 min") << true << true << qint64(6 * 3600 - 60) << "5 hours left";
    }
    void tokenValidity()
    {
        QFETCH(bool, hasToken);
        QFETCH(bool, valid);
        QFETCH(qint64, secondsLeft);
        QFETCH(QString, label);
        // A fixed time handed to both label functions, so the seconds left are exact and do not
        // shrink while the test runs.
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 7));
        std::optional<QDateTime> expiresAt;
        if (secondsLeft != -999999)
            expiresAt = now.addSecs(secondsLeft);
        workspace::GitConnectionStatus::Fields git;
        git.hasToken = hasToken;
        git.valid = valid;
        git.expiresAt = expiresAt;
        QCOMPARE(gitValidityLabel(english(), workspace::GitConnectionStatus(git), now), label);
        // The same row for the other kind of connection, which must give the same label. Its
        // usable flag simply follows valid.
        workspace::GitlabCliConnectionStatus::Fields cli;
        cli.hasToken = hasToken;
        cli.valid = valid;
        cli.usable = valid;
        cli.expiresAt = expiresAt;
        QCOMPARE(gitlabTokenValidityLabel(english(), workspace::GitlabCliConnectionStatus(cli), now), label);
    }
};

// The image-or-glyph view is a widget and needs a QApplication, which this macro creates when the
// test is built with Qt Widgets.
QTEST_MAIN(TestToolPresentation)
#include "tst_tool_presentation.moc"
