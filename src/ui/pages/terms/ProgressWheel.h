// The small turning wheel that shows that the program is waiting; it turns while it is visible.
#pragma once

#include <QTimer>
#include <QWidget>

class ProgressWheel : public QWidget {
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer mTimer;
    int mStep = 0;
};
