/*
 * Draws a page into an in-memory buffer through a QPdfWriter and then finishes the file. Graphics
 * creates the painter on its first call; Data ends painting once and rewrites the information
 * fields into the finished bytes, and Save writes those bytes as one piece.
 */
#include "core/export/PDFDocument.h"

#include "core/export/ExportFile.h"
#include "core/export/PDFInfoUpdate.h"

#include <QPainter>
#include <QPdfWriter>

PDFDocument::PDFDocument(const QPageSize& pageSize) {
    // Reserving a mebibyte up front spares the buffer repeated reallocation as the PDF grows.
    mBuffer.buffer().reserve(1 << 20);
    mBuffer.open(QIODevice::WriteOnly);
    mWriter = std::make_unique<QPdfWriter>(&mBuffer);
    // At 72 dpi one device unit is one point, so PDFGraphics' width and height come out in points.
    mWriter->setResolution(72);
    mWriter->setPageSize(pageSize);
    mWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
}

PDFDocument::~PDFDocument() {
    if (mPainter && mPainter->isActive())
        mPainter->end();
}

PDFGraphics& PDFDocument::Graphics() {
    if (!mGraphics) {
        // The writer puts Title and Creator into the file's first Info; Data replaces the whole set.
        mWriter->setTitle(Title);
        mWriter->setCreator(Creator);
        mPainter = std::make_unique<QPainter>(mWriter.get());
        mGraphics = std::make_unique<PDFGraphics>(*mPainter);
    }
    return *mGraphics;
}

QByteArray PDFDocument::Data() {
    if (!mFinished) {
        // Calling Graphics first means a document that was never drawn on still gets its page.
        Graphics();
        mPainter->end();
        mFinished = true;
        mData = PDFInfoUpdate::WithInfo(mBuffer.data(), {{QStringLiteral("Title"), Title},
                                                         {QStringLiteral("Subject"), Subject},
                                                         {QStringLiteral("Keywords"), Keywords},
                                                         {QStringLiteral("Author"), Author},
                                                         {QStringLiteral("Creator"), Creator}});
    }
    // Later calls return the cached bytes, so field changes made after the first Data do not reach
    // the file.
    return mData;
}

void PDFDocument::Save(const QString& path) {
    ExportFile::Write(path, Data());
}
