/*
 * Builds and keeps a single About window. Instance reuses the open window through a guarded
 * pointer, which turns null once the window deletes itself on close, and otherwise creates and
 * shows a new one. The window holds a stacked panel with two pages: a version page (the painted
 * name and logo, plus a build label) and a licence page. A two-segment button below the panel
 * switches between them.
 */
#include "ui/app/win_About.h"

#include "core/base/Clock.h"
#include "core/base/Global.h"
#include "core/base/Pictures.h"
#include "core/base/Version.h"
#include "ui/controls/Fonts.h"
#include "ui/controls/SegmentedButton.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

// A function-local static, created on first use; the QPointer turns null when the window is
// destroyed, so Existing never hands out a deleted window.
QPointer<win_About>& TheAboutWindow() {
    static QPointer<win_About> window;
    return window;
}

} // namespace

// Draws the spread-out name at 80 pixels, bold, with the logo stretched into a square to its left.
class win_About::Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QString name = SpreadName(Module_Global::ActiveApp().Name);
        QFont font = painter.font();
        font.setPixelSize(80);
        font.setBold(true);
        painter.setFont(font);
        // The text starts at x = (W + H - w) / 2, with the logo H wide placed 10 pixels to its
        // left. On the 810 by 128 canvas, a name 500 wide gives x = 219, the logo from 81 to 209
        // and the text from 219 to 719.
        const double w = painter.fontMetrics().horizontalAdvance(name);
        const double W = width();
        const double H = height();
        const double x = (W + H - w) / 2;
        // The baseline sits at y = 100 in the 128-high canvas.
        painter.drawText(QPointF(x, 100), name);
        const QImage logo = Pictures::Plenmoorlogo();
        // A null image only skips the logo; the name is still drawn.
        if (!logo.isNull())
            painter.drawImage(QRectF(x - 10 - H, 0, H, H), logo, QRectF(0, 0, logo.width(), logo.height()));
    }
};

win_About* win_About::Instance() {
    if (win_About* open = Existing())
        return open;
    auto* window = new win_About;
    TheAboutWindow() = window;
    window->show();
    return window;
}

win_About* win_About::Existing() {
    return TheAboutWindow();
}

win_About::win_About() : QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint) {
    // Deleting on close clears the guarded pointer, so the next Instance builds a fresh window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("win_About"));
    setWindowTitle(QStringLiteral("About"));
    // The 500-high page panel fills the top, leaving a strip below it for the segmented button at
    // y = 512.
    setFixedSize(850, 550);
    CreateControls0();
    Event_Open();
}

void win_About::CreateControls0() {
    mPagePanel = new QStackedWidget(this);
    mPagePanel->setObjectName(QStringLiteral("AboutPagePanel"));
    mPagePanel->setGeometry(0, 0, 850, 500);
    // The pages start without a parent; addWidget gives them to the stacked widget, with the
    // version page at index 0 and the licence at 1, in the same order as the segments.
    auto* versionPage = new QWidget;
    auto* eulaPage = new QWidget;
    mPagePanel->addWidget(versionPage);
    mPagePanel->addWidget(eulaPage);

    mEula = new QTextEdit(eulaPage);
    mEula->setObjectName(QStringLiteral("ta_EULA"));
    mEula->setGeometry(0, 0, 850, 500);
    mEula->setReadOnly(true);
    mEula->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mEula->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mEula->setFont(Fonts::SmallSystem());
    mEula->setPlainText(LicenceText());

    mLogoCanvas = new Canvas(versionPage);
    mLogoCanvas->setObjectName(QStringLiteral("LogoCanvas"));
    mLogoCanvas->setGeometry(20, 87, 810, 128);

    mBuildLabel = new QLabel(QStringLiteral("Build Label"), versionPage);
    mBuildLabel->setObjectName(QStringLiteral("lbl_Build"));
    mBuildLabel->setGeometry(87, 271, 677, 152);
    mBuildLabel->setWordWrap(true);
    mBuildLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mBuildLabel->setTextFormat(Qt::PlainText);
    mBuildLabel->setText(BuildLabelText());

    mSegments = new SegmentedButton(this);
    mSegments->setObjectName(QStringLiteral("AboutSegmentedButton"));
    mSegments->setGeometry(225, 512, 400, 24);
    mSegments->AddSegment(QStringLiteral("Version"), 200, true);
    mSegments->AddSegment(QStringLiteral("EULA"), 200, false);
    mSegments->ResizeSegmentsToFit();
    // Pressed reports the segment's index, which is used directly as the page index.
    connect(mSegments, &SegmentedButton::Pressed, this, &win_About::AboutSegmentedButton_Pressed);
    mPagePanel->setCurrentIndex(0);
}

void win_About::Event_Open() {
    setWindowTitle(QStringLiteral(" About ") + Module_Global::ActiveApp().Name);
}

void win_About::AboutSegmentedButton_Pressed(int index) {
    mPagePanel->setCurrentIndex(index);
}

// Example: "Abc" gives "A b c ", and trimmed drops the final blank, leaving "A b c"; trimmed also
// drops any whitespace at the ends of the name itself.
QString win_About::SpreadName(const QString& name) {
    QString spread;
    for (QChar c : name) {
        spread += c;
        spread += QLatin1Char(' ');
    }
    return spread.trimmed();
}

QString win_About::BuildLabelText() {
    const QString name = Module_Global::ActiveApp().Name;
    // The version is Major.Minor.Bug, so 3, 1 and 4 give "3.1.4".
    const QString version = QString::number(AppVersion::MajorVersion) + QLatin1Char('.') +
                            QString::number(AppVersion::MinorVersion) + QLatin1Char('.') +
                            QString::number(AppVersion::BugVersion);
    QString text = QStringLiteral("Version ") + version + QLatin1Char('\n');
    text += QStringLiteral("Build Date ") + Module_Global::MediumDate(AppVersion::BuildDateTime().date()) +
            QLatin1Char('\n');
    text += QStringLiteral("Copyright \u00A9 ") + QString::number(Clock::Today().year()) +
            QStringLiteral(" Plenmoor Software.") + QLatin1Char('\n');
    text += QStringLiteral("All rights reserved.") + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("Use of ") + name + QStringLiteral(" is subject to the ") + name +
            QStringLiteral(" End-User License Agreement.");
    return text;
}
