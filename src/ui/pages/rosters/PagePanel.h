// PagePanel: a stack of panels over one area of a page, of which the selected one shows. Its controls stay
// children of the page itself, so that they are placed in page coordinates like every other control.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class PagePanel : public QWidget {
    Q_OBJECT
public:
    PagePanel(int panelCount, QWidget* page);

    int PanelCount() const { return static_cast<int>(mPanels.size()); }
    int SelectedPanelIndex() const { return mSelected; }
    void SetSelectedPanelIndex(int index);
    // The control shows only while the panel is selected and the panel set is shown.
    void AddControl(int panel, QWidget* control);
    void RemoveControl(QWidget* control);
    // Whether the control is on the panel shown now (and the panel set is shown).
    bool IsShowing(const QWidget* control) const;

    void setVisible(bool visible) override;

private:
    void Apply();

    std::vector<std::vector<QPointer<QWidget>>> mPanels;
    int mSelected = 0;
    bool mShown = true;
};
