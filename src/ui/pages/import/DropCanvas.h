// The picture area of the Import tabs: a background, one picture centred on it and a frame. A PNG, JPEG or
// PDF file dropped from the desktop becomes its picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class DropCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DropCanvas(QWidget* parent = nullptr);

    QColor BackgroundColor() const { return mBackgroundColor; }
    void SetBackgroundColor(const QColor& color);
    QColor BorderColor() const { return mBorderColor; }
    void SetBorderColor(const QColor& color);
    int PenSize() const { return mPenSize; }
    void SetPenSize(int size);
    // A null image shows only the background and the frame.
    QImage Image() const { return mImage; }
    void SetImage(const QImage& image);

    // The registered file type a file matches by its extension ("image/png", "image/jpeg",
    // "application/pdf"), or an empty text.
    static QString FileTypeName(const QString& path);

signals:
    // A dropped file of an accepted type has become the picture.
    void DropObject(const QString& file, Qt::DropAction action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QColor mBackgroundColor = QColor(221, 221, 221);
    QColor mBorderColor = QColor(0, 0, 0);
    int mPenSize = 2;
    QImage mImage;
};
