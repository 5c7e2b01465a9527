// The picture area: a picture drawn centred and never enlarged, and a picture file dropped from the desktop
// taking its place when its type is one the canvas takes.
#include "PixelCount.h"
#include "TestRegistry.h"
#include "ui/pages/import/DropCanvas.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Format_ARGB32 filled with one colour gives every pixel the same exact value, so CountNear can
// tell picture pixels from canvas pixels by colour alone.
QImage Filled(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The canvas as the Import tabs set it up: black on black, a pen of width 0.
struct Canvas {
    // The rectangles the tests expect are worked out against 521 by 289. With background and
    // border both black and a zero pen, every pixel outside the picture counts as black.
    Canvas() {
        canvas.resize(521, 289);
        canvas.SetBackgroundColor(Qt::black);
        canvas.SetBorderColor(Qt::black);
        canvas.SetPenSize(0);
    }
    DropCanvas canvas;
};

// Drags the files over the canvas and drops them; answers whether the canvas took the drag.
bool Drop(DropCanvas& canvas, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &enter);
    // A refused enter event means no drop follows, as in a real drag, so the canvas keeps its
    // picture and the caller gets false.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &drop);
    return true;
}

} // namespace

class TestDropCanvas : public QObject {
    Q_OBJECT
private slots:
    // Centring rounds down. A 100 by 50 picture sits at ((521 - 100) / 2, (289 - 50) / 2) = (210,
    // 119). A 1042 by 100 picture halves to 521 by 50 at y 119. A 100 by 578 picture halves to 50
    // by 289 at x (521 - 50) / 2 = 235.
    void pictureIsCentredAndFittedKeepingItsShape_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        QTest::newRow("small: own size, centred") << QSize(100, 50) << QRect(210, 119, 100, 50);
        QTest::newRow("wide: fills the width") << QSize(1042, 100) << QRect(0, 119, 521, 50);
        QTest::newRow("tall: fills the height") << QSize(100, 578) << QRect(235, 0, 50, 289);
    }

    void pictureIsCentredAndFittedKeepingItsShape() {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        Canvas f;
        f.canvas.SetImage(Filled(picture.width(), picture.height(), Qt::red));
        const QImage shot = f.canvas.grab().toImage();
        // All red lying inside the expected rectangle shows no picture pixel spills out, and the
        // black count shows that nothing else, such as a frame, is drawn.
        QCOMPARE(CountNear(shot, Qt::red, 8), drawn.width() * drawn.height());
        QCOMPARE(CountNear(shot, drawn, Qt::red, 8), drawn.width() * drawn.height());
        QCOMPARE(CountNear(shot, Qt::black, 8), 521 * 289 - drawn.width() * drawn.height());
    }

    void defaultsShowAGreyFieldInABlackFrame() {
        DropCanvas canvas;
        canvas.resize(100, 60);
        const QImage shot = canvas.grab().toImage();
        // Left unset, the canvas shows grey 221 inside a black frame two pixels wide: the inner 96
        // by 56 is grey and the top two rows of 100 pixels are black.
        QCOMPARE(CountNear(shot, QRect(2, 2, 96, 56), QColor(221, 221, 221), 2), 96 * 56);
        QCOMPARE(CountNear(shot, QRect(0, 0, 100, 2), Qt::black, 8), 200);
    }

    void droppedPictureFilesReplaceThePicture() {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("first.PNG"));
        const QString jpeg = dir.filePath(QStringLiteral("second.jpg"));
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(Filled(30, 20, Qt::green).save(png, "PNG"));
        QVERIFY(Filled(40, 10, Qt::blue).save(jpeg, "JPEG"));
        // The text file holds real PNG data, so its refusal below comes from its name. first.PNG
        // shows that an upper-case suffix is taken.
        QVERIFY(Filled(5, 5, Qt::red).save(text, "PNG"));
        Canvas f;
        const QImage before = Filled(8, 8, Qt::white);
        f.canvas.SetImage(before);

        QVERIFY(!Drop(f.canvas, {text}));
        QCOMPARE(f.canvas.Image(), before);

        QSignalSpy dropped(&f.canvas, &DropCanvas::DropObject);
        // Of two dropped files only the first is loaded, and it is reported once by its path.
        QVERIFY(Drop(f.canvas, {png, jpeg}));
        QCOMPARE(f.canvas.Image().size(), QSize(30, 20));
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first().first().toString(), png);

        QVERIFY(Drop(f.canvas, {jpeg}));
        QCOMPARE(f.canvas.Image().size(), QSize(40, 10));
    }
};

PLENMOOR_TEST(TestDropCanvas)
#include "TestDropCanvas.moc"
