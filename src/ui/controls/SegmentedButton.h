// A row of joined push buttons of which one at a time shows as selected.
#pragma once

#include <QWidget>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QPushButton;

class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget* parent = nullptr);

    void AddSegment(const QString& caption, int width, bool selected = false);
    int SegmentCount() const { return static_cast<int>(mSegments.size()); }
    QString SegmentCaption(int index) const;
    int SegmentWidth(int index) const;
    void SetSegmentWidth(int index, int width);
    // The bar takes the width of its segments side by side.
    void ResizeSegmentsToFit();

    // -1 while no segment is selected.
    int SelectedSegmentIndex() const;
    // Selects in code: no Pressed signal.
    void SetSelectedSegmentIndex(int index);
    QAbstractButton* SegmentButton(int index) const;

signals:
    // The user pressed the segment, also when it was already selected.
    void Pressed(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Restyle();
    void LayoutButtons();

    struct Segment {
        QPushButton* button;
        int width;
    };
    std::vector<Segment> mSegments;
    QButtonGroup* mGroup;
};
