#include "support/test_environment.h"
#include "ui_test_fixture.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/widgets/local_client_shell_background.h"

#include <QLabel>

using namespace corvane::ui;

class TestAppColors : public QObject {
    Q_OBJECT
private slots:
    void init() { corvane::testing::resetToLightDesktop(); }

    void palettesHoldTheirColours_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QRgb>("expected");
        const AppColorPalette& l = AppColorPalette::light();
        const AppColorPalette& d = AppColorPalette::dark();
        QTest::newRow("light background") << "background" << l.background << QRgb(0xFFF5F7FB);
        QTest::newRow("dark background") << "background" << d.background << QRgb(0xFF050508);
        QTest::newRow("light surface") << "surface" << l.surface << QRgb(0xFFFFFFFF);
        QTest::newRow("dark surface") << "surface" << d.surface << QRgb(0xFF0A0A10);
        QTest::newRow("light sidebar") << "sidebar" << l.sidebar << QRgb(0xFFF7F9FC);
        QTest::newRow("dark sidebar") << "sidebar" << d.sidebar << QRgb(0xFF0D0D14);
        QTest::newRow("light primary") << "primary" << l.primary << QRgb(0xFF6366F1);
        QTest::newRow("dark primary") << "primary" << d.primary << QRgb(0xFF818CF8);
        QTest::newRow("light textSecondary") << "textSecondary" << l.textSecondary << QRgb(0xFF5F6578);
        QTest::newRow("dark textPrimary") << "textPrimary" << d.textPrimary << QRgb(0xFFF2F1FB);
        QTest::newRow("light caption") << "caption" << l.caption << QRgb(0xFF858CA0);
        QTest::newRow("dark caption") << "caption" << d.caption << QRgb(0xFF65647A);
        QTest::newRow("light borderStrong") << "borderStrong" << l.borderStrong << QRgb(0xFFBFC7D9);
        QTest::newRow("dark borderStrong") << "borderStrong" << d.borderStrong << QRgb(0xFF2E2E3C);
        QTest::newRow("light warning") << "warning" << l.warning << QRgb(0xFFD97706);
        QTest::newRow("dark danger") << "danger" << d.danger << QRgb(0xFFF87171);
        QTest::newRow("dark tertiary") << "tertiary" << d.tertiary << QRgb(0xFF6E7691);
    }
    void palettesHoldTheirColours()
    {
        QFETCH(QColor, actual);
        QFETCH(QRgb, expected);
        QCOMPARE(actual.rgba(), expected);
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

    void themedBackgroundPaintsThePaletteColour_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("light") << Brightness::light << QRgb(0xFFF5F7FB);
        QTest::newRow("dark") << Brightness::dark << QRgb(0xFF050508);
    }
    void themedBackgroundPaintsThePaletteColour()
    {
        QFETCH(Brightness, brightness);
        QFETCH(QRgb, expected);
        QWidget root;
        CorvaneTheme::apply(&root, brightness);
        root.resize(200, 120);
        auto* shell = new LocalClientShellBackground(new QWidget, &root);
        shell->resize(root.size());
        const QImage image = root.grab().toImage();
        QCOMPARE(image.pixel(10, 10), expected);
        QCOMPARE(image.pixel(190, 110), expected);
    }

    void styleSheetCarriesTheButtonAndDialogRules()
    {
        const QString sheet = CorvaneTheme::styleSheet(AppColorPalette::light());
        QVERIFY(sheet.contains(QStringLiteral("QPushButton[variant=\"filled\"] { background: #6366f1;")));
        QVERIFY(sheet.contains(QStringLiteral("border-radius: 6px")));
        QVERIFY(sheet.contains(QStringLiteral("QFrame#corvane-dialog-surface { background: #ffffff; border: 1px solid "
                                              "#d8deea; border-radius: 8px; }")));
        QVERIFY(!sheet.contains(QLatin1Char('@')));
    }
};

CORVANE_TEST_MAIN(TestAppColors)
#include "tst_app_colors.moc"
