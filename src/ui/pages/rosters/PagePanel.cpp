/*
 * Keeps lists of sibling controls, one list per panel, and makes the selected panel's controls
 * visible only while the panel set is shown. Any change of selection or visibility goes through
 * Apply, which sets every control's visibility again.
 */
#include "ui/pages/rosters/PagePanel.h"

#include <algorithm>

PagePanel::PagePanel(int panelCount, QWidget* page)
    : QWidget(page), mPanels(static_cast<std::size_t>(panelCount)) {
    // Mouse events pass through this widget, so it never blocks clicks on the page controls that
    // lie under its area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PagePanel::SetSelectedPanelIndex(int index) {
    mSelected = index;
    Apply();
}

void PagePanel::AddControl(int panel, QWidget* control) {
    // at() throws std::out_of_range for a panel index outside the range set in the constructor.
    mPanels.at(static_cast<std::size_t>(panel)).push_back(control);
    // A new control takes the right visibility at once instead of waiting for the next Apply.
    control->setVisible(mShown && panel == mSelected);
}

void PagePanel::RemoveControl(QWidget* control) {
    for (auto& members : mPanels)
        std::erase(members, control);
}

bool PagePanel::IsShowing(const QWidget* control) const {
    if (!mShown || mSelected < 0 || mSelected >= PanelCount())
        return false;
    const auto& members = mPanels[static_cast<std::size_t>(mSelected)];
    return std::find(members.begin(), members.end(), control) != members.end();
}

void PagePanel::setVisible(bool visible) {
    QWidget::setVisible(visible);
    mShown = visible;
    Apply();
}

void PagePanel::Apply() {
    for (std::size_t panel = 0; panel < mPanels.size(); ++panel) {
        for (const QPointer<QWidget>& control : mPanels[panel]) {
            // A control that has been deleted leaves a null QPointer behind, and it is skipped
            // here.
            if (control)
                control->setVisible(mShown && static_cast<int>(panel) == mSelected);
        }
    }
}
