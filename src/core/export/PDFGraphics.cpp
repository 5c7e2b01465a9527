/*
 * Draws through a QPainter, keeping the font settings as plain values and building a real font
 * only when one is needed. Changing a setting marks the font dirty; the next measure or draw calls
 * State, which finds or creates the FontState that matches the settings, along with its metrics
 * and its caches of widths, bounds and elided texts. DrawText and the line drawing set the
 * painter's font and pen only when they differ from what the painter already has.
 */
#include "core/export/PDFGraphics.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// A text's measure in the current font, taken once: a row measures the same few texts many times.
template <typename Value, typename Measure>
Value Measured(QHash<QString, Value>& cache, const QString& text, Measure measure) {
    // The cache is keyed by text alone, and each FontState has its own caches, so measures taken
    // in different fonts never mix.
    auto found = cache.constFind(text);
    if (found == cache.cend())
        found = cache.insert(text, measure());
    return *found;
}

} // namespace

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
    // A setter marks the font dirty only when the value changes, and a font that is already dirty
    // stays dirty.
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

PDFGraphics::FontState& PDFGraphics::State() {
    if (mFontDirty) {
        auto same = [this](const std::unique_ptr<FontState>& state) {
            return state->size == mFontSize && state->bold == mBold && state->italic == mItalic &&
                   state->name == mFontName;
        };
        // The search is linear over at most 32 entries. When the cache is cleared, mState is
        // pointed at the new entry straight after, so it never refers to a discarded one.
        auto found = std::find_if(mFonts.begin(), mFonts.end(), same);
        if (found == mFonts.end()) {
            // A table uses a handful of fonts; the set is only a cache.
            if (mFonts.size() >= 32)
                mFonts.clear();
            QFont font(FontFamily(mFontName));
            // A size of zero or less builds a 1 pt font, but the entry keeps the requested size,
            // so it still matches the same settings next time.
            font.setPointSizeF(mFontSize > 0 ? mFontSize : 1);
            font.setBold(mBold);
            font.setItalic(mItalic);
            mFonts.push_back(
                std::make_unique<FontState>(mFontName, mFontSize, mBold, mItalic, font, mDevice));
            found = std::prev(mFonts.end());
        }
        mState = found->get();
        mFontDirty = false;
    }
    return *mState;
}

double PDFGraphics::TextHeight() {
    return Metrics().height();
}

double PDFGraphics::FontAscent() {
    return Metrics().ascent();
}

double PDFGraphics::TextWidth(const QString& text) {
    FontState& state = State();
    return Measured(state.widths, text, [&] { return state.metrics.horizontalAdvance(text); });
}

QRectF PDFGraphics::TextBounds(const QString& text) {
    FontState& state = State();
    return Measured(state.bounds, text, [&] { return state.metrics.boundingRect(text); });
}

QString PDFGraphics::ElidedText(const QString& text, double width) {
    FontState& state = State();
    // The key joins the width and the text, so "Name" at width 40 becomes "40|Name", and each
    // width gets its own entry.
    const QString key = QString::number(width) + QLatin1Char('|') + text;
    auto found = state.elided.constFind(key);
    if (found == state.elided.cend())
        found = state.elided.insert(key, state.metrics.elidedText(text, Qt::ElideRight, width));
    return *found;
}

void PDFGraphics::DrawText(const QString& text, double x, double y) {
    if (text.isEmpty())
        return;
    const QFont& font = CurrentFont();
    // The font and pen are set only when they differ, which keeps redundant state changes out of
    // the PDF.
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
    // The pen width is always mPenWidth, 1, since nothing changes it.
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
