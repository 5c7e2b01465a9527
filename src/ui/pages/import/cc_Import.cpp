#include "ui/pages/import/cc_Import.h"

#include "ui/controls/Anchors.h"
#include "ui/pages/import/cc_ImportLeave.h"
#include "ui/pages/import/cc_ImportRegistrars.h"

#include <QTabWidget>

namespace {

const QSize kDesignSize(1100, 550);
constexpr int kAllEdges = Anchors::L | Anchors::T | Anchors::R | Anchors::B;

} // namespace

cc_Import::cc_Import(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cc_Import"));
    setFocusPolicy(Qt::NoFocus);
    Anchors* anchors = new Anchors(this, kDesignSize);

    mNavigation = new QTabWidget(this);
    mNavigation->setObjectName(QStringLiteral("tp_Navigation"));
    mNavigation->addTab(new QWidget, QStringLiteral("Registrars"));
    mNavigation->addTab(new QWidget, QStringLiteral("Leave"));
    mNavigation->setCurrentIndex(0);
    anchors->Place(mNavigation, 0, 0, 1100, 550, kAllEdges);

    // The tab containers stand on the panel at their own place below the tab strip, the panel's
    // coordinates being the page's; the panel only decides which one shows.
    Anchors* onPanel = new Anchors(mNavigation, kDesignSize);
    mRegistrars = new cc_ImportRegistrars(mNavigation);
    mRegistrars->setObjectName(QStringLiteral("cc_ImportRegistrars1"));
    onPanel->Place(mRegistrars, 0, 40, 1100, 510, kAllEdges);
    mLeave = new cc_ImportLeave(mNavigation);
    mLeave->setObjectName(QStringLiteral("cc_ImportLeave1"));
    onPanel->Place(mLeave, 0, 40, 1100, 510, kAllEdges);
    mLeave->hide();

    connect(mNavigation, &QTabWidget::currentChanged, this, [this](int index) {
        mRegistrars->setVisible(index == 0);
        mLeave->setVisible(index == 1);
    });
}
