// A one-page PDF document made in memory: drawn on through its graphics, then saved. Its information
// fields are written into the file when it is finished.
#pragma once

#include "core/export/PDFGraphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <memory>

class QPainter;
class QPdfWriter;

class PDFDocument {
public:
    // Points at 72 dpi, no margins; content streams are Flate-compressed.
    explicit PDFDocument(const QPageSize& pageSize);
    ~PDFDocument();
    PDFDocument(const PDFDocument&) = delete;
    PDFDocument& operator=(const PDFDocument&) = delete;

    QString Title;
    QString Subject;
    QString Keywords;
    QString Author;
    QString Creator;

    // The page, begun at the first call; draw on it before Data or Save.
    PDFGraphics& Graphics();
    // Ends the page (once) and gives the whole file.
    QByteArray Data();
    // Throws IOException when the file cannot be written; the old file then stays as it was.
    void Save(const QString& path);

private:
    QBuffer mBuffer;
    std::unique_ptr<QPdfWriter> mWriter;
    std::unique_ptr<QPainter> mPainter;
    std::unique_ptr<PDFGraphics> mGraphics;
    QByteArray mData;
    bool mFinished = false;
};
