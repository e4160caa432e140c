#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/widgets/local_client_shell_background.h"

#include <QLabel>

#include <algorithm>
#include <cstdlib>

using namespace corvane::ui;

namespace {

// A named colour of the palettes.
struct Role {
    const char* name;
    QColor AppColorPalette::*color;
};

const char* themeName(Brightness brightness)
{
    return brightness == Brightness::dark ? "dark" : "light";
}

void addThemeRows()
{
    QTest::addColumn<Brightness>("brightness");
    QTest::newRow("light") << Brightness::light;
    QTest::newRow("dark") << Brightness::dark;
}

} // namespace

class TestAppColors : public QObject {
    Q_OBJECT
private slots:
    void init() { corvane::testing::resetToLightDesktop(); }

    // Text stays readable on every surface a screen puts it on, in both
    // themes: the body text at the enhanced level of WCAG 2 (7:1), secondary
    // text, and error texts in dialogs, at its minimum for body text
    // (4.5:1). Controls drawn in the primary colour (filled buttons, switch
    // tracks, the focus border) stand out from the window and from cards by
    // the 3:1 that WCAG asks of controls.
    void coloursAreReadableOnTheirBackgrounds_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        const QList<Role> surfaces {
            { "background", &AppColorPalette::background },
            { "surface", &AppColorPalette::surface },
            { "sidebar", &AppColorPalette::sidebar },
            { "surfaceMuted", &AppColorPalette::surfaceMuted },
            { "panel", &AppColorPalette::panel },
            { "primarySoft", &AppColorPalette::primarySoft },
        };
        const QList<Role> dialogs { surfaces.at(1) };
        const QList<Role> windowAndCards { surfaces.at(0), surfaces.at(1) };
        struct Rule {
            Role foreground;
            QList<Role> backgrounds;
            double minimum;
        };
        const QList<Rule> rules {
            { { "textPrimary", &AppColorPalette::textPrimary }, surfaces, 7.0 },
            { { "textSecondary", &AppColorPalette::textSecondary }, surfaces, 4.5 },
            { { "danger", &AppColorPalette::danger }, dialogs, 4.5 },
            { { "primary", &AppColorPalette::primary }, windowAndCards, 3.0 },
        };
        for (const Brightness brightness : { Brightness::light, Brightness::dark }) {
            const AppColorPalette& colors = AppColorPalette::of(brightness);
            for (const Rule& rule : rules) {
                for (const Role& background : rule.backgrounds)
                    QTest::addRow("%s %s on %s", themeName(brightness), rule.foreground.name, background.name)
                        << colors.*rule.foreground.color << colors.*background.color << rule.minimum;
            }
        }
    }
    void coloursAreReadableOnTheirBackgrounds()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const double contrast = corvane::testing::contrastRatio(foreground, background);
        QVERIFY2(contrast >= minimum, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 2)));
    }

    // Each palette is of its brightness (the inverse notice picks its card
    // by the background's lightness), and its emphasis runs one way: body
    // text over secondary text over the caption, and a highlighted card's
    // border over an ordinary one.
    void eachPaletteKeepsItsBrightnessAndEmphasis()
    {
        QVERIFY(AppColorPalette::light().background.lightness() > 128);
        QVERIFY(AppColorPalette::dark().background.lightness() < 128);
        for (const AppColorPalette* colors : { &AppColorPalette::light(), &AppColorPalette::dark() }) {
            const auto contrast
                = [colors](const QColor& color) { return corvane::testing::contrastRatio(color, colors->surface); };
            QVERIFY(contrast(colors->textPrimary) > contrast(colors->textSecondary));
            QVERIFY(contrast(colors->textSecondary) > contrast(colors->caption));
            QVERIFY(contrast(colors->borderStrong) > contrast(colors->border));
        }
    }

    // The status colours tell success, a warning and a failure apart by hue
    // (the Git token's dot turns from success to warning), and a warning
    // apart from the primary colour it replaces on the downloads badge: at
    // least 30 degrees between any two.
    void statusColoursAreDistinct_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        for (const Brightness brightness : { Brightness::light, Brightness::dark }) {
            const AppColorPalette& c = AppColorPalette::of(brightness);
            const char* theme = themeName(brightness);
            QTest::addRow("%s success and warning", theme) << c.success << c.warning;
            QTest::addRow("%s success and danger", theme) << c.success << c.danger;
            QTest::addRow("%s warning and danger", theme) << c.warning << c.danger;
            QTest::addRow("%s warning and primary", theme) << c.warning << c.primary;
        }
    }
    void statusColoursAreDistinct()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        const int apart = std::abs(first.hsvHue() - second.hsvHue());
        QVERIFY2(std::min(apart, 360 - apart) >= 30, qPrintable(QString::number(std::min(apart, 360 - apart))));
    }

    void currentFollowsThePlatformUntilABrightnessIsRecorded()
    {
        QCOMPARE(AppColors::background(), AppColorPalette::light().background);
        QGuiApplication::setPalette(corvane::testing::desktopPalette(true));
        QCOMPARE(AppColors::background(), AppColorPalette::dark().background);
        QCOMPARE(AppColors::primary(), AppColorPalette::dark().primary);

        // The root view records its theme's brightness: that wins over the
        // platform, and the next record switches the palette.
        AppColors::recordBrightness(Brightness::light);
        QCOMPARE(AppColors::background(), AppColorPalette::light().background);
        AppColors::recordBrightness(Brightness::dark);
        QCOMPARE(AppColors::textPrimary(), AppColorPalette::dark().textPrimary);
    }

    void ofTakesTheNearestThemedAncestor()
    {
        AppColors::recordBrightness(Brightness::light);
        QWidget root;
        CorvaneTheme::apply(&root, Brightness::dark);
        auto* inner = new QWidget(&root);
        auto* label = new QLabel(inner);
        QCOMPARE(AppColors::of(label).background, AppColorPalette::dark().background);
        // A view outside any themed root follows the recorded brightness.
        QLabel loose;
        QCOMPARE(AppColors::of(&loose).background, AppColorPalette::light().background);
    }

    void themedBackgroundPaintsThePaletteColour_data() { addThemeRows(); }
    void themedBackgroundPaintsThePaletteColour()
    {
        QFETCH(Brightness, brightness);
        const QRgb expected = AppColorPalette::of(brightness).background.rgba();
        QWidget root;
        CorvaneTheme::apply(&root, brightness);
        root.resize(200, 120);
        auto* shell = new LocalClientShellBackground(new QWidget, &root);
        shell->resize(root.size());
        const QImage image = root.grab().toImage();
        QCOMPARE(image.pixel(10, 10), expected);
        QCOMPARE(image.pixel(190, 110), expected);
    }

    void styleSheetCarriesTheButtonAndDialogRules_data() { addThemeRows(); }
    void styleSheetCarriesTheButtonAndDialogRules()
    {
        QFETCH(Brightness, brightness);
        const AppColorPalette& colors = AppColorPalette::of(brightness);
        const QString sheet = CorvaneTheme::styleSheet(colors);
        QVERIFY(sheet.contains(QStringLiteral("QPushButton[variant=\"filled\"] { background: %1; color: #ffffff;")
                                   .arg(CorvaneTheme::css(colors.primary))));
        QVERIFY(sheet.contains(QStringLiteral("border-radius: 6px")));
        QVERIFY(sheet.contains(QStringLiteral(
            "QFrame#corvane-dialog-surface { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                   .arg(CorvaneTheme::css(colors.surface), CorvaneTheme::css(colors.border))));
        QVERIFY(!sheet.contains(QLatin1Char('@')));
    }
};

CORVANE_TEST_MAIN(TestAppColors)
#include "tst_app_colors.moc"
