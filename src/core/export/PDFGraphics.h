// Drawing on a PDF page (or any paint device) in points, with the pen and font kept as plain settings:
// a font name, size, bold and italic, one drawing colour for fills, lines and text, and a line cap.
// Metrics come from the device drawn on, never from the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

class PDFGraphics {
public:
    // The painter must be active on its device for the lifetime of this object.
    explicit PDFGraphics(QPainter& painter);

    double Width() const { return mWidth; }
    double Height() const { return mHeight; }

    QString FontName() const { return mFontName; }
    void SetFontName(const QString& name);
    double FontSize() const { return mFontSize; }
    void SetFontSize(double size);
    bool Bold() const { return mBold; }
    void SetBold(bool bold);
    bool Italic() const { return mItalic; }
    void SetItalic(bool italic);
    QColor DrawingColor() const { return mColor; }
    void SetDrawingColor(const QColor& color) { mColor = color; }
    Qt::PenCapStyle LineCap() const { return mLineCap; }
    void SetLineCap(Qt::PenCapStyle cap) { mLineCap = cap; }
    double PenWidth() const { return mPenWidth; }

    // Measures in the current font: the height of one line, the ascent, and the advance of the text.
    double TextHeight();
    double FontAscent();
    double TextWidth(const QString& text);
    // At least the area the text's glyphs cover when drawn with its baseline origin at (0, 0).
    QRectF TextBounds(const QString& text);
    // The text, or as much of its start as fits the width followed by "…".
    QString ElidedText(const QString& text, double width);

    // Text on one line with its baseline at y.
    void DrawText(const QString& text, double x, double y);
    void FillRectangle(double x, double y, double width, double height);
    // The lines in one stroke.
    void DrawLines(const std::vector<QLineF>& lines);

    // The clip only; the settings above are not part of the saved state.
    void SaveState();
    void ClipToRectangle(double x, double y, double width, double height);
    // To the union of the rectangles.
    void ClipToRectangles(const std::vector<QRectF>& rectangles);
    void RestoreState();

    // The installed family that stands for a font name: Helvetica and Courier come from the Liberation
    // fonts so that metrics are the same on every machine; other names are used as they are.
    static QString FontFamily(const QString& name);

private:
    // A font with its settings, its metrics and the measures of texts taken in it.
    struct FontState {
        FontState(const QString& n, double s, bool b, bool i, const QFont& f, QPaintDevice* device)
            : name(n), size(s), bold(b), italic(i), font(f), metrics(f, device) {}
        QString name;
        double size;
        bool bold;
        bool italic;
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, double> widths;
        QHash<QString, QRectF> bounds;
        QHash<QString, QString> elided;
    };

    void UseLinePen();
    FontState& State();
    const QFont& CurrentFont() { return State().font; }
    const QFontMetricsF& Metrics() { return State().metrics; }

    QPainter& mPainter;
    QPaintDevice* mDevice;
    double mWidth;
    double mHeight;
    QString mFontName = QStringLiteral("Helvetica");
    double mFontSize = 12;
    bool mBold = false;
    bool mItalic = false;
    QColor mColor = Qt::black;
    Qt::PenCapStyle mLineCap = Qt::FlatCap;
    double mPenWidth = 1;
    // Fonts are kept by their settings, with the measures taken in them: a table sets the same few fonts
    // for thousands of cells and repeats the same few texts.
    bool mFontDirty = true;
    std::vector<std::unique_ptr<FontState>> mFonts;
    FontState* mState = nullptr;
};
