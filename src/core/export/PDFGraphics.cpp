#include "core/export/PDFGraphics.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

PDFGraphics::PDFGraphics(QPainter& painter)
    : mPainter(painter), mDevice(painter.device()), mWidth(mDevice->width()), mHeight(mDevice->height()) {}

QString PDFGraphics::FontFamily(const QString& name) {
    if (name.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (name.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return name;
}

void PDFGraphics::SetFontName(const QString& name) {
    mFontDirty = mFontDirty || name != mFontName;
    mFontName = name;
}

void PDFGraphics::SetFontSize(double size) {
    mFontDirty = mFontDirty || size != mFontSize;
    mFontSize = size;
}

void PDFGraphics::SetBold(bool bold) {
    mFontDirty = mFontDirty || bold != mBold;
    mBold = bold;
}

void PDFGraphics::SetItalic(bool italic) {
    mFontDirty = mFontDirty || italic != mItalic;
    mItalic = italic;
}

const QFont& PDFGraphics::CurrentFont() {
    if (mFontDirty) {
        mFont = QFont(FontFamily(mFontName));
        mFont.setPointSizeF(mFontSize > 0 ? mFontSize : 1);
        mFont.setBold(mBold);
        mFont.setItalic(mItalic);
        mMetrics.emplace(mFont, mDevice);
        mWidths.clear();
        mBounds.clear();
        mFontDirty = false;
    }
    return mFont;
}

const QFontMetricsF& PDFGraphics::Metrics() {
    CurrentFont();
    return *mMetrics;
}

double PDFGraphics::TextHeight() {
    return Metrics().height();
}

double PDFGraphics::FontAscent() {
    return Metrics().ascent();
}

double PDFGraphics::TextWidth(const QString& text) {
    const QFontMetricsF& metrics = Metrics();
    auto found = mWidths.constFind(text);
    if (found == mWidths.cend())
        found = mWidths.insert(text, metrics.horizontalAdvance(text));
    return *found;
}

QRectF PDFGraphics::TextBounds(const QString& text) {
    const QFontMetricsF& metrics = Metrics();
    auto found = mBounds.constFind(text);
    if (found == mBounds.cend())
        found = mBounds.insert(text, metrics.boundingRect(text));
    return *found;
}

void PDFGraphics::DrawText(const QString& text, double x, double y) {
    if (text.isEmpty())
        return;
    const QFont& font = CurrentFont();
    if (mPainter.font() != font)
        mPainter.setFont(font);
    if (mPainter.pen() != QPen(mColor))
        mPainter.setPen(QPen(mColor));
    mPainter.drawText(QPointF(x, y), text);
}

void PDFGraphics::FillRectangle(double x, double y, double width, double height) {
    mPainter.fillRect(QRectF(x, y, width, height), mColor);
}

void PDFGraphics::UseLinePen() {
    const QPen pen(QBrush(mColor), mPenWidth, Qt::SolidLine, mLineCap);
    if (mPainter.pen() != pen)
        mPainter.setPen(pen);
}

void PDFGraphics::DrawLines(const std::vector<QLineF>& lines) {
    UseLinePen();
    mPainter.drawLines(lines.data(), int(lines.size()));
}

void PDFGraphics::SaveState() {
    mPainter.save();
}

void PDFGraphics::ClipToRectangle(double x, double y, double width, double height) {
    ClipToRectangles({QRectF(x, y, width, height)});
}

void PDFGraphics::ClipToRectangles(const std::vector<QRectF>& rectangles) {
    QPainterPath path;
    for (const QRectF& rectangle : rectangles)
        path.addRect(rectangle);
    // Intersecting with no clip at all would still cost the writer a path intersection.
    mPainter.setClipPath(path, mPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void PDFGraphics::RestoreState() {
    mPainter.restore();
}
