// Places a page's controls at their design positions and keeps each anchored edge's distance to the same
// edge of the page when the page is resized: two opposite anchors stretch, one right or bottom anchor moves.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class Anchors : public QObject {
public:
    enum Lock { L = 1, T = 2, R = 4, B = 8 };

    // The design size is the page size at which the positions given to Place hold.
    Anchors(QWidget* page, QSize designSize);

    // Sets the control's geometry for the page's current size and keeps it in step from now on.
    void Place(QWidget* control, int left, int top, int width, int height, int locks = L | T);

    // The geometry an anchored control takes in a page of that size.
    static QRect Geometry(const QRect& design, int locks, QSize designSize, QSize pageSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect design;
        int locks;
    };
    void Apply(const Entry& entry) const;

    QWidget* mPage;
    QSize mDesignSize;
    std::vector<Entry> mEntries;
};
