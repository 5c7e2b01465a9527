// The Import page: a tab panel with the registrar-list tab and the approved-leave tab.
#pragma once

#include <QWidget>

class QTabWidget;
class cc_ImportLeave;
class cc_ImportRegistrars;

class cc_Import : public QWidget {
    Q_OBJECT
public:
    explicit cc_Import(QWidget* parent = nullptr);

    QTabWidget* tp_Navigation() const { return mNavigation; }
    cc_ImportRegistrars* cc_ImportRegistrars1() const { return mRegistrars; }
    cc_ImportLeave* cc_ImportLeave1() const { return mLeave; }

private:
    QTabWidget* mNavigation;
    cc_ImportRegistrars* mRegistrars;
    cc_ImportLeave* mLeave;
};
