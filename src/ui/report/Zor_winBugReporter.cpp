/*
 * Asks the user to describe an unexpected error, then either hands the report to the mail program
 * or saves it as a text file. askToSend puts the product and company names into the message and
 * runs the window modally with exec. The Cancel, E-mail and Save buttons only set the two choice
 * flags and hide the window, which ends exec. askToSend then joins the caller's error details with
 * the description, address, time and system line into a report text. A test hook, when set, runs
 * once the modal loop is running.
 */
#include "ui/report/Zor_winBugReporter.h"

#include "core/base/Alerts.h"
#include "core/base/Clock.h"
#include "core/base/Dialogs.h"
#include "core/base/Version.h"
#include "core/platform/FileDialogFolder.h"
#include "core/platform/MailHandOff.h"
#include "core/report/BugReport.h"
#include "ui/controls/Anchors.h"
#include "ui/controls/SpellCheck.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// A function-local static, so one hook serves every window; it is empty until a test sets it.
std::function<void(Zor_winBugReporter*)>& ShownHook() {
    static std::function<void(Zor_winBugReporter*)> hook;
    return hook;
}

// Draws the desktop's caution icon at its natural size in the top left corner.
class CautionIcon : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The style's warning icon is asked for at 64 by 64 and drawn at the widget's top-left corner.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
        painter.drawPixmap(0, 0, icon.pixmap(64, 64));
    }
};

// Labels wrap, align to the top left and use black text. A pointSize of 0 or less keeps the
// inherited font size.
QLabel* NewLabel(QWidget* parent, const QString& text, int pointSize) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: black;"));
    if (pointSize > 0) {
        QFont font = label->font();
        font.setPointSize(pointSize);
        label->setFont(font);
    }
    return label;
}

QPushButton* NewButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    QFont font = button->font();
    font.setPointSize(12);
    button->setFont(font);
    // With autoDefault off, focusing a button does not make it the default. The E-mail button,
    // made default explicitly, keeps Return for itself.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// An empty function turns the hook off.
void Zor_winBugReporter::SetShownHookForTesting(std::function<void(Zor_winBugReporter*)> hook) {
    ShownHook() = std::move(hook);
}

// A top-level, application-modal window with a white background. It is sized to its 480 by 288
// design size before being centred on the primary screen's available area.
Zor_winBugReporter::Zor_winBugReporter() : QDialog(nullptr) {
    setObjectName(QStringLiteral("Zor_winBugReporter"));
    setWindowTitle(QStringLiteral("Report This Error"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    resize(480, 288);
    CreateControls0();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Controls are placed in the 480 by 288 design coordinates. The description gets all four anchor
// flags, the E-mail and Cancel buttons right and bottom, and Save left and bottom.
void Zor_winBugReporter::CreateControls0() {
    auto* anchors = new Anchors(this, QSize(480, 288));
    const int none = 0;
    mIconCanvas = new CautionIcon(this);
    mIconCanvas->setObjectName(QStringLiteral("iconCanvas"));
    mIconCanvas->setFocusPolicy(Qt::NoFocus);
    anchors->Place(mIconCanvas, 20, 20, 64, 64, none);

    mMessage = NewLabel(this,
                        QStringLiteral("$ProductName$ has encountered a serious error.  Please e-mail "
                                       "$CompanyName$ with details of how and where this problem occurred, "
                                       "so that it can be fixed in a future release."),
                        0);
    mMessage->setObjectName(QStringLiteral("stMessage"));
    anchors->Place(mMessage, 96, 20, 364, 64, none);

    // The note is one point smaller than the application font, for example 8 for 9. A size of 1 or
    // less, or -1 for a pixel-sized font, passes 0 and keeps the default.
    mNote = NewLabel(this,
                     QStringLiteral("What you were doing when the problem occurred?  Please be as detailed "
                                    "as possible:"),
                     QApplication::font().pointSize() > 1 ? QApplication::font().pointSize() - 1 : 0);
    mNote->setObjectName(QStringLiteral("stNote"));
    anchors->Place(mNote, 20, 90, 303, 32, none);

    mDescription = new QPlainTextEdit(this);
    mDescription->setObjectName(QStringLiteral("userDescription"));
    // Tab moves focus on instead of inserting a tab character into the description.
    mDescription->setTabChangesFocus(true);
    mDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = mDescription->font();
    font.setPointSize(12);
    mDescription->setFont(font);
    EnableSpellChecking(mDescription);
    anchors->Place(mDescription, 20, 122, 440, 114, Anchors::L | Anchors::T | Anchors::R | Anchors::B);

    mCancel = NewButton(this, QStringLiteral("Cancel"));
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    anchors->Place(mCancel, 239, 248, 69, 20, Anchors::R | Anchors::B);
    mEmail = NewButton(this, QStringLiteral("E-mail Bug Report"));
    mEmail->setObjectName(QStringLiteral("btnEmail"));
    mEmail->setDefault(true);
    anchors->Place(mEmail, 320, 248, 140, 20, Anchors::R | Anchors::B);
    mSave = NewButton(this, QStringLiteral("Save Text File"));
    mSave->setObjectName(QStringLiteral("btnSave"));
    anchors->Place(mSave, 20, 248, 112, 20, Anchors::L | Anchors::B);

    // Tab order follows the creation order.
    setTabOrder(mDescription, mCancel);
    // Completes the chain description, Cancel, E-mail, Save, so Tab follows the creation order
    // even though Save sits at the far left.
    setTabOrder(mCancel, mEmail);
    setTabOrder(mEmail, mSave);
    connect(mCancel, &QPushButton::clicked, this, &Zor_winBugReporter::btnCancel_Action);
    connect(mEmail, &QPushButton::clicked, this, &Zor_winBugReporter::btnEmail_Action);
    connect(mSave, &QPushButton::clicked, this, &Zor_winBugReporter::btnSave_Action);
}

// Clearing both flags makes askToSend drop the report once exec returns.
void Zor_winBugReporter::btnCancel_Action() {
    bokayToSend = false;
    bSaveToFile = false;
    hide();
}

// Whitespace alone counts as no description; any other text goes on without asking.
bool Zor_winBugReporter::GoOnWithoutDescription(const QString& goOnCaption) {
    if (!mDescription->toPlainText().trimmed().isEmpty())
        return true;
    const qint64 answer = modAlerts::Alert(
        modAlerts::AlertTypes::Caution, QStringLiteral("No Description."),
        QStringLiteral("To help improve our products, please help us out by telling us what you were doing "
                       "leading up to the error."),
        QStringLiteral("Cancel"), goOnCaption, QString(), nullptr);
    // Only an answer of 1 keeps the user in the window; any other answer goes on with an empty
    // description.
    return answer != 1;
}

// Exactly one flag is set, so askToSend takes the mail path.
void Zor_winBugReporter::btnEmail_Action() {
    if (!GoOnWithoutDescription(QStringLiteral("Submit EMail")))
        return;
    bokayToSend = true;
    bSaveToFile = false;
    hide();
}

// Exactly one flag is set, so askToSend takes the file path.
void Zor_winBugReporter::btnSave_Action() {
    if (!GoOnWithoutDescription(QStringLiteral("Save Error Report")))
        return;
    bokayToSend = false;
    bSaveToFile = true;
    hide();
}

// The subject is built before the window runs, from the product name and short version.
void Zor_winBugReporter::askToSend(const QString& errorType, const QString& location,
                                   const QString& otherMessages, const QString& stackText) {
    const QString subject = BugReport::MailSubject(sProductName, AppVersion::ShortVersion());
    // Replaces the placeholders in the label's current text. On a later call the names are already
    // there and nothing changes.
    mMessage->setText(mMessage->text()
                          .replace(QStringLiteral("$ProductName$"), sProductName)
                          .replace(QStringLiteral("$CompanyName$"), sCompanyName));
    // The single-shot timer is queued before exec, so it fires only once exec's event loop runs
    // with the window shown. The hook is checked again then, because it may have been cleared
    // meanwhile.
    if (ShownHook()) {
        QTimer::singleShot(0, this, [this] {
            if (ShownHook())
                ShownHook()(this);
        });
    }
    // Escape and the close button end the window as Cancel does.
    bokayToSend = false;
    bSaveToFile = false;
    exec();
    // Neither flag means Cancel, Escape or the close button: nothing is sent or saved.
    if (!bokayToSend && !bSaveToFile) {
        close();
        return;
    }
    BugReport::Details details;
    details.ErrorType = errorType;
    details.Location = location;
    details.OtherMessages = otherMessages;
    details.StackText = stackText;
    details.Description = mDescription->toPlainText();
    details.EmailAddress = sEmailAddress;
    details.Occurred = dtOccured;
    details.SystemLine = BugReport::SystemInformation();

    // The mail path and the file path build the report text with a different second argument to
    // ReportText.
    if (bokayToSend) {
        const QString text = BugReport::ReportText(details, false);
        if (!MailHandOff::OpenUrl(BugReport::MailtoUrl(sEmailAddress, subject, text))) {
            // Without a mail program the report would be lost: offer to keep it as a file.
            const qint64 answer = modAlerts::Alert(
                modAlerts::AlertTypes::Caution, QStringLiteral("No mail program took the report."),
                QStringLiteral("Save the report as a text file and e-mail it to ") + sEmailAddress +
                    QStringLiteral("."),
                QStringLiteral("Save Text File"), QStringLiteral("Cancel"), QString(), nullptr);
            // Only an answer of 1 saves the mail-form text; any other answer drops the report.
            if (answer == 1)
                SaveReport(text);
        }
    } else {
        SaveReport(BugReport::ReportText(details, true));
    }
    // Runs after either path, including a failed or declined save.
    close();
}

// An empty file name from the save dialog means the user cancelled, and nothing is written or
// reported.
void Zor_winBugReporter::SaveReport(const QString& text) {
    Dialogs::FileRequest request;
    request.filters = QStringList{QStringLiteral("Log File (*.txt)")};
    request.suggestedName = BugReport::DefaultFileName(Clock::Now());
    request.initialFolder = FileDialogFolder::StartFolder();
    const QString file = Dialogs::Instance().SaveFile(request);
    if (file.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // short write, flush or device error cancels it and leaves any existing file as it was.
    QSaveFile out(file);
    const QByteArray bytes = text.toUtf8();
    bool written = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush() &&
                   out.error() == QFileDevice::NoError;
    if (written)
        written = out.commit();
    else
        out.cancelWriting();
    // A failure at any step, the commit included, shows the same error message.
    if (!written)
        modAlerts::MessageBox(QStringLiteral("Error"), QStringLiteral("Error saving Error report"), nullptr);
}
