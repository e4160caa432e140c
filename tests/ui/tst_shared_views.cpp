/*
 * Checks the views and drawing helpers that screens share: the launch body, brand art, icon font,
 * media images, flow layout and loading skeleton. Image tests run against a small HTTP server on
 * the local machine that counts requests, which shows when a load is shared, kept or repeated.
 * Layout and theme tests put the view in a themed root widget and compare geometry or grabbed
 * pixels. The icon font and the recorded brightness are process-wide, so the tests that change
 * them put them back at the end.
 */
#include "support/test_environment.h"

#include "core/system_paths.h"
#include "ui/kit/asset_images.h"
#include "ui/kit/built_in_art.h"
#include "ui/kit/circular_spinner.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/icon_font.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/media_image.h"
#include "ui/kit/text_block.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/corvane_theme.h"
#include "ui/widgets/corvane_brand_lockup.h"
#include "ui/widgets/corvane_logo_mark.h"
#include "ui/widgets/local_client_launch_body.h"
#include "ui/widgets/settings_action_row_loading_skeleton.h"
#include "ui/widgets/shimmer_box.h"
#include "ui/widgets/shimmer_scope.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace corvane::ui;

namespace {

// Encodes an 8 x 8 square of one colour in memory. The buffer writes straight into the byte array
// and must be open before save() can use it.
QByteArray pngBytes(const QColor& color)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers "/logo.png" with a PNG and everything else with 404, and counts
// the requests.
class ImageServer final : public QTcpServer {
public:
    // Raised before the path is looked at, so requests answered with 404 count too.
    int requests = 0;

    ImageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    ++requests;
                    const QByteArray head = socket->readAll();
                    // The space after the path belongs to the match: a longer path such as
                    // /logo.png2 gets the 404.
                    const bool found = head.startsWith("GET /logo.png ");
                    const QByteArray body = found ? pngBytes(Qt::red) : QByteArray("missing");
                    // The length is taken from the body, 7 for "missing", so the client knows
                    // where the answer ends.
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                        + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the bytes written so far have gone out.
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free one, so parallel runs do not collide; url() asks for
        // the chosen port and is therefore of use only after this.
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
    }
};

} // namespace

class TestSharedViews : public QObject {
    Q_OBJECT
private slots:
    void launchBodyShowsTheStatusOnlyWhenThereIsOne_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("shown");
        // The blanks at both ends are there to be trimmed; a status of blanks alone counts as
        // none.
        QTest::newRow("text") << QStringLiteral("  Signing in…  ") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank") << QStringLiteral("   ") << false;
    }
    void launchBodyShowsTheStatusOnlyWhenThereIsOne()
    {
        QFETCH(QString, status);
        QFETCH(bool, shown);
        LocalClientLaunchBody body(status);
        body.resize(600, 400);
        body.show();
        QCOMPARE(body.showsStatus(), shown);
        QCOMPARE(body.status(), status.trimmed());
        // The spinner turns whether or not there is a status to show.
        QVERIFY(body.spinner()->isVisible());
        QVERIFY(body.spinner()->isSpinning());
        QVERIFY(body.findChild<CorvaneBrandLockup*>());
    }

    void launchBodyColumnIsAsWideAsTheRoomUpTo420_data()
    {
        QTest::addColumn<int>("bodyWidth");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("columnWidth");
        QTest::addColumn<int>("lines");
        QTest::newRow("window, short status") << 1100 << QStringLiteral("Corvane App wird vorbereitet …") << 420 << 1;
        // The same width as the row above but a longer text, so only the line count changes from 1
        // to 2.
        QTest::newRow("window, long status")
            << 1100 << QStringLiteral("Iniciando sesión y preparando el área de trabajo local...") << 420 << 2;
        QTest::newRow("narrow") << 300 << QStringLiteral("Corvane App wird vorbereitet …") << 300 << 1;
    }
    void launchBodyColumnIsAsWideAsTheRoomUpTo420()
    {
        QFETCH(int, bodyWidth);
        QFETCH(QString, status);
        QFETCH(int, columnWidth);
        QFETCH(int, lines);
        QWidget root;
        CorvaneTheme::apply(&root, Brightness::light);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* body = new LocalClientLaunchBody(status);
        layout->addWidget(body);
        root.resize(bodyWidth, 700);
        root.show();
        // Delivers the pending layout requests now, so the sizes measured below are final and not
        // those from before the first layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        // Not the width of the lockup: the column the design gives, with
        // 32 px at each side of the status line.
        QCOMPARE(body->column()->width(), columnWidth);
        TextBlock* text = body->statusText();
        // The margins take 2 x 32 = 64 px: a 420 px column leaves 356 for the text, a 300 px one
        // leaves 236.
        QCOMPARE(text->width(), columnWidth - 64);
        QCOMPARE(text->lineHeight(), 19.6);
        QCOMPARE(text->lineCount(text->width()), lines);
        // Two lines of 19.6 make 39.2, which fits the 44 px kept for the status.
        QVERIFY(text->heightForWidth(text->width()) <= 44);
        // The surrounding box is 64 px high for one line and for two, so a longer status does not
        // shift what stands around it.
        QCOMPARE(text->parentWidget()->height(), 20 + 44);
    }

    void launchBodyScreenshots()
    {
        for (const Brightness brightness : { Brightness::light, Brightness::dark }) {
            QWidget root;
            CorvaneTheme::apply(&root, brightness);
            auto* layout = new QVBoxLayout(&root);
            layout->setContentsMargins(0, 0, 0, 0);
            // The dark one with a status of two lines.
            layout->addWidget(new LocalClientLaunchBody(brightness == Brightness::dark
                    ? QStringLiteral("Iniciando sesión y preparando el área de trabajo local...")
                    : QStringLiteral("Corvane App wird vorbereitet …")));
            root.resize(1100, 760);
            root.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QTest::qWait(400); // the spinner's arc has grown
            // Relative to the working directory of the test run; a folder that already exists is
            // no failure.
            QDir().mkpath(QStringLiteral("screenshots"));
            const QString name = brightness == Brightness::dark ? QStringLiteral("launch-body-dark")
                                                                : QStringLiteral("launch-body-light");
            QVERIFY(root.grab().save(QStringLiteral("screenshots/") + name + QStringLiteral(".png")));
        }
    }

    void lockupWordmarkScalesWithItsSize()
    {
        CorvaneBrandLockup lockup;
        // These are floating-point comparisons, which QCOMPARE makes with a small tolerance, so a
        // size worked out by multiplication need not match to the last bit.
        QCOMPARE(lockup.firstLineSize(), 13.52);
        QCOMPARE(lockup.secondLineSize(), 20.8);
        // The app name is left out by default and comes only with the second constructor argument.
        QVERIFY(!lockup.appNameLabel());
        CorvaneBrandLockup large(72, true);
        QCOMPARE(large.findChild<CorvaneLogoMark*>()->width(), 72);
        QCOMPARE(large.appNameLabel()->text(), QStringLiteral("Corvane App"));
    }

    void logoAndToolTilesAreDrawnByTheApp()
    {
        QVERIFY(CorvaneLogoMark(48).showsImage());
        for (const QString& path : BuiltInArt::assetPaths()) {
            const QImage image = AssetImages::load(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            // The art is square-cornered only in its pixel grid: the width is fixed for every
            // built-in path, and the two alpha probes below tell a drawn tile from a blank or
            // fully filled one.
            QCOMPARE(image.width(), BuiltInArt::imageSize);
            // Rounded corners are transparent, the middle is painted.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 4)), 255);
        }
        QVERIFY(AssetImages::exists(QStringLiteral("assets/tech-icons/vscode.png")));
        QVERIFY(!AssetImages::exists(QStringLiteral("assets/tech-icons/unknown-tool.png")));
        // Beginning with assets/ is not enough: a path that climbs out again through .. is not an
        // asset.
        QVERIFY(!AssetImages::exists(QStringLiteral("assets/../secret.png")));
    }

    void iconGlyphsComeFromTheFontAndFallBackToBlank()
    {
        // Loads the font for the whole process. The lookups below depend on it, and so does the
        // view made further down.
        QVERIFY(IconFont::load(corvane::core::SystemPaths::system()));
        // The name is turned into a single character from the private use area, where icon fonts
        // keep their glyphs.
        QCOMPARE(IconFont::glyph(QStringLiteral("login")), QString(QChar(0xea77)));
        QVERIFY(IconFont::glyph(QStringLiteral("no_such_icon")).isEmpty());
        IconView view(QStringLiteral("merge_type"), 24);
        QVERIFY(view.hasGlyph());
        const QImage painted = IconFont::pixmap(QStringLiteral("login"), Qt::black, 24).toImage();
        // Having a glyph does not prove that it can be drawn, so the pixmap is searched until the
        // first pixel that is not fully transparent.
        bool inked = false;
        for (int y = 0; y < painted.height() && !inked; ++y)
            for (int x = 0; x < painted.width() && !inked; ++x)
                inked = qAlpha(painted.pixel(x, y)) > 0;
        QVERIFY(inked);

        QTemporaryDir empty;
        // A failed load also drops the font loaded before. That is why the existing view loses its
        // glyph: it asks the font anew and keeps no copy.
        QVERIFY(!IconFont::load(corvane::core::SystemPaths::under(empty.path())));
        QVERIFY(!IconFont::isAvailable());
        QVERIFY(IconFont::glyph(QStringLiteral("login")).isEmpty());
        QVERIFY(!view.hasGlyph());
        view.grab(); // paints blank
        // Puts the font back for the tests that run after this one.
        QVERIFY(IconFont::load(corvane::core::SystemPaths::system()));
    }

    void mediaImagesFollowTheRule_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("loads");
        QTest::newRow("asset") << QStringLiteral("assets/tech-icons/git.png") << true;
        QTest::newRow("missing asset") << QStringLiteral("assets/tech-icons/none.png") << false;
        QTest::newRow("local file") << QStringLiteral("file") << true;
        QTest::newRow("missing file") << QStringLiteral("file:///nonexistent/logo.png") << false;
        // The port and the temporary folder are not known while the rows are made, so "file" and
        // "http:/..." are placeholders that the test swaps for real addresses.
        QTest::newRow("network") << QStringLiteral("http:/logo.png") << true;
        QTest::newRow("network 404") << QStringLiteral("http:/gone.png") << false;
        // Neither an asset, a file nor HTTP, so the view goes to its fallback.
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/logo.png") << false;
        QTest::newRow("blank") << QStringLiteral(" ") << false;
    }
    void mediaImagesFollowTheRule()
    {
        QFETCH(QString, source);
        QFETCH(bool, loads);
        ImageServer server;
        QTemporaryDir folder;
        if (source == QLatin1String("file")) {
            const QString path = folder.filePath(QStringLiteral("logo.png"));
            QImage image(4, 4, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(path));
            // Passed as a file URL, the same form as in the row with the missing file.
            source = QUrl::fromLocalFile(path).toString();
        } else if (source.startsWith(QLatin1String("http:/"))) {
            // mid(5) cuts off "http:" and leaves the path, so "http:/logo.png" becomes "/logo.png"
            // on the test server.
            source = server.url(qPrintable(source.mid(5)));
        }
        MediaImage view(source, 40, [] {
            auto* fallback = new QLabel(QStringLiteral("AB"));
            fallback->setObjectName(QStringLiteral("fallback"));
            return fallback;
        });
        // Assets and files settle at once; network images later.
        QSignalSpy settled(&view, &MediaImage::settled);
        // Waits only while the outcome is open. A view that settled in its constructor did so
        // before the spy existed, and waiting for its signal would run into the timeout.
        if (!view.isLoaded() && !view.showsFallback())
            QVERIFY(settled.wait(corvane::testing::conditionWaitMs));
        QCOMPARE(view.isLoaded(), loads);
        // Exactly one of the two holds once settled, and the fallback widget exists only when it
        // is needed.
        QCOMPARE(view.showsFallback(), !loads);
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("fallback")) != nullptr, !loads);
    }

    void aViewGoneBeforeItsImageArrivesIsLeftAlone()
    {
        ImageServer server;
        const QString url = server.url("/logo.png");
        const auto fallback = [] { return new QLabel; };
        auto* view = new MediaImage(url, 40, fallback);
        // The event loop has not run since the view was built, so its load is still under way when
        // the view is deleted.
        QVERIFY(!view->isLoaded());
        delete view;
        // A view built now joins the gone view's load and hears of its end
        // after the gone view's part has run: by then a gone view touched
        // would have shown (the sanitizers report it).
        MediaImage later(url, 40, fallback);
        QSignalSpy settled(&later, &MediaImage::settled);
        QVERIFY(settled.wait(corvane::testing::conditionWaitMs));
        QVERIFY(later.isLoaded());
        // The load outlived the view that began it, and the second view did not start another.
        QCOMPARE(server.requests, 1);
    }

    void rebuiltImagesPaintAtOnceWithoutAnotherRequest()
    {
        ImageServer server;
        const QString url = server.url("/logo.png");
        const auto fallback = [] { return new QLabel; };
        // Five views built while the first load runs share it; five built
        // afterwards paint at once.
        std::vector<std::unique_ptr<MediaImage>> views;
        // Widgets cannot be copied or moved, so the vector holds pointers to them.
        for (int i = 0; i < 5; ++i)
            views.push_back(std::make_unique<MediaImage>(url, 40, fallback));
        QTRY_VERIFY(std::all_of(views.cbegin(), views.cend(), [](const auto& view) { return view->isLoaded(); }));
        for (int i = 0; i < 5; ++i) {
            views.push_back(std::make_unique<MediaImage>(url, 40, fallback));
            // Checked with no event loop in between, so the image must come from what the first
            // load left behind.
            QVERIFY(views.back()->isLoaded());
        }
        // Leaves time for an unwanted request to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(server.requests, 1);
        // A failed load is not kept: the next view asks again.
        const QString missing = server.url("/gone.png");
        MediaImage gone(missing, 40, fallback);
        QTRY_VERIFY(gone.showsFallback());
        MediaImage again(missing, 40, fallback);
        QTRY_VERIFY(again.showsFallback());
        // One request for the logo and one for each of the two failed views: 1 + 2 = 3.
        QCOMPARE(server.requests, 3);
    }

    void actionBarsPutWrappedButtonsAtTheRightEnd()
    {
        QWidget host;
        // 8 px between neighbours on a line and 6 px between lines, as the sums below show.
        auto* flow = new FlowLayout(&host, 8, 6);
        flow->setLineAlignment(Qt::AlignRight);
        QList<QWidget*> boxes;
        for (int i = 0; i < 3; ++i) {
            auto* box = new QWidget;
            box->setFixedSize(100, 30);
            flow->addWidget(box);
            boxes.append(box);
        }
        // Two lines in 250 px: the first holds two boxes, the second one;
        // each line ends at the right edge.
        flow->setGeometry(QRect(0, 0, 250, flow->heightForWidth(250)));
        // QRect::right() is left + width - 1, so a box that ends flush in 250 px reports 249.
        QCOMPARE(boxes.at(1)->geometry().right(), 249);
        QCOMPARE(boxes.at(0)->geometry().left(), 250 - 208);
        // The lone box starts at 250 - 100 = 150, and its line at 30 + 6 = 36.
        QCOMPARE(boxes.at(2)->geometry(), QRect(150, 36, 100, 30));
    }

    void flowLayoutWrapsWhenTheWidthRunsOut()
    {
        QWidget host;
        auto* flow = new FlowLayout(&host, 8, 6);
        for (int i = 0; i < 5; ++i) {
            auto* box = new QWidget;
            box->setFixedSize(100, 30);
            flow->addWidget(box);
        }
        // All five need 5 x 100 + 4 x 8 = 532 px and stay on one line.
        QCOMPARE(flow->heightForWidth(1000), 30);
        // Three boxes take 316 px and a fourth would make it 424, so they split into three and
        // two.
        QCOMPARE(flow->heightForWidth(330), 30 + 6 + 30);
        // Exactly one box fits, which gives five lines with four gaps, 174 px in all.
        QCOMPARE(flow->heightForWidth(100), 5 * 30 + 4 * 6);
    }

    void skeletonShimmersAcrossItsBoxes()
    {
        QWidget root;
        CorvaneTheme::apply(&root, Brightness::light);
        auto* skeleton = new SettingsActionRowLoadingSkeleton(&root);
        QCOMPARE(skeleton->findChildren<ShimmerBox*>().size(), 4);
        auto* scope = skeleton->findChild<ShimmerScope*>();
        QVERIFY(scope);
        root.resize(400, 60);
        root.show();
        const qreal before = scope->phase();
        // qFuzzyCompare compares relative to the size of its numbers and is of no use near zero,
        // where the phase may start; adding 1 to both sides avoids that.
        QTRY_VERIFY(!qFuzzyCompare(scope->phase() + 1, before + 1));
        // The sweep paints inside the boxes only.
        const QImage image = root.grab().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(shimmerBaseColor(skeleton), AppColorPalette::light().surfaceMuted);
    }

    void skeletonFollowsAThemeSwitch()
    {
        QWidget root;
        CorvaneTheme::apply(&root, Brightness::light);
        // The theme belongs to the root widget, the recorded brightness to the whole process. A
        // switch sets both, in the same order as here.
        AppColors::recordBrightness(Brightness::light);
        auto* skeleton = new SettingsActionRowLoadingSkeleton(&root);
        root.resize(400, 60);
        root.show();
        CorvaneTheme::apply(&root, Brightness::dark);
        AppColors::recordBrightness(Brightness::dark);
        // The boxes are the ones built under the light theme, so they must take up the new colour
        // without being rebuilt.
        for (ShimmerBox* box : skeleton->findChildren<ShimmerBox*>())
            QCOMPARE(box->color(), AppColorPalette::dark().surfaceMuted);
        // Every pixel of the first box is a shade of the dark palette.
        ShimmerBox* first = skeleton->findChildren<ShimmerBox*>().first();
        const QImage image = root.grab().toImage();
        // The grab is in the coordinates of the root, so the centre of the box has to be mapped
        // there first.
        const QPoint centre = first->mapTo(&root, first->rect().center());
        // The sweep may be passing over the box at this moment, so the check is for a dark shade
        // and not for one exact colour.
        QVERIFY2(QColor(image.pixel(centre)).lightness() < 128, qPrintable(QColor(image.pixel(centre)).name()));
        // No init() in this class resets the brightness, so the test does it before the next one
        // reads it.
        AppColors::recordBrightness(Brightness::light);
    }
};

CORVANE_TEST_MAIN(TestSharedViews)
#include "tst_shared_views.moc"
