/*
 * Paints a filled background, a picture centred by Module_Global::CenterPicture and an optional
 * frame, and takes drags of local files. A drag is judged only by its first URL. Its extension is
 * mapped to a registered file type name, and only the PNG, JPEG and PDF names are accepted on
 * enter, move and drop. A drop that passes sets the picture from the file and then emits
 * DropObject with the path and the drop action.
 */
#include "ui/pages/import/DropCanvas.h"

#include "core/base/Global.h"
#include "core/document/FileTypes.h"
#include "core/import/ImportLog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// Only the first file of a drag counts; empty when the drag carries no local file.
QString FirstFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    // A first URL that is not a local file gives empty text, even when later URLs are local.
    return urls.isEmpty() || !urls.first().isLocalFile() ? QString() : urls.first().toLocalFile();
}

// Empty text, as from a drag with no local file, matches none of the three names.
bool IsAcceptedType(const QString& typeName) {
    static const QStringList accepted = {QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                         QStringLiteral("application/pdf")};
    return accepted.contains(typeName, Qt::CaseInsensitive);
}

} // namespace

DropCanvas::DropCanvas(QWidget* parent) : QWidget(parent) {
    // Without this, Qt sends the widget no drag events at all.
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void DropCanvas::SetBackgroundColor(const QColor& color) {
    mBackgroundColor = color;
    update();
}

void DropCanvas::SetBorderColor(const QColor& color) {
    mBorderColor = color;
    update();
}

void DropCanvas::SetPenSize(int size) {
    mPenSize = size;
    update();
}

void DropCanvas::SetImage(const QImage& image) {
    mImage = image;
    update();
}

QString DropCanvas::FileTypeName(const QString& path) {
    // For example, "scan.PDF" gives ".pdf", which is looked up in each type's extension list in
    // turn; the first of the three types that lists it wins.
    const QString suffix = QLatin1Char('.') + QFileInfo(path).suffix().toLower();
    for (const FileType* type : {&ImageFileTypes::Png(), &ImageFileTypes::Jpeg(), &DocFileTypes::Pdf()}) {
        if (type->ExtensionList().contains(suffix, Qt::CaseInsensitive))
            return type->ToString();
    }
    return {};
}

void DropCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), mBackgroundColor);
    Module_Global::CenterPicture(g, width(), height(), mImage);
    // A pen size of 0 draws no frame; a frame stays inside the control.
    if (mPenSize <= 0)
        return;
    QPen pen(mBorderColor);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidth(mPenSize);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so a pen of 2 is inset by 1 and the rectangle (1, 1, w-2,
    // h-2) keeps the whole stroke inside the widget.
    const qreal inset = mPenSize / 2.0;
    g.drawRect(QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset));
}

void DropCanvas::dragEnterEvent(QDragEnterEvent* event) {
    // Files of other types are not offered to the canvas.
    if (IsAcceptedType(FileTypeName(FirstFile(event->mimeData()))))
        event->acceptProposedAction();
}

void DropCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (IsAcceptedType(FileTypeName(FirstFile(event->mimeData()))))
        event->acceptProposedAction();
}

void DropCanvas::dropEvent(QDropEvent* event) {
    const QString file = FirstFile(event->mimeData());
    if (file.isEmpty())
        return;
    const QString typeName = FileTypeName(file);
    qCDebug(lcImport).noquote() << typeName;
    if (!IsAcceptedType(typeName)) {
        qCDebug(lcImport) << "rejected";
        return;
    }
    qCDebug(lcImport) << "accepted";
    // The picture is set before the signal, so a receiver already sees it on the canvas.
    SetImage(QImage(file));
    event->acceptProposedAction();
    emit DropObject(file, event->dropAction());
}
