// The About window: the program's name and logo with its version and build date, and the licence text.
#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTextEdit;
class SegmentedButton;

class win_About : public QWidget {
    Q_OBJECT
public:
    // The open About window, or a new one, which is shown at once.
    static win_About* Instance();
    // The open About window, or null.
    static win_About* Existing();

    QStackedWidget* AboutPagePanel() const { return mPagePanel; }
    QTextEdit* ta_EULA() const { return mEula; }
    QWidget* LogoCanvas() const { return mLogoCanvas; }
    QLabel* lbl_Build() const { return mBuildLabel; }
    SegmentedButton* AboutSegmentedButton() const { return mSegments; }

    // The label's text: version, build date, rights notice and the licence notice.
    static QString BuildLabelText();
    // The name as the logo shows it, every character followed by a blank, trimmed.
    static QString SpreadName(const QString& name);
    static QString LicenceText();

private:
    win_About();
    void CreateControls0();
    void Event_Open();
    void AboutSegmentedButton_Pressed(int index);

    class Canvas;
    QStackedWidget* mPagePanel = nullptr;
    QTextEdit* mEula = nullptr;
    QWidget* mLogoCanvas = nullptr;
    QLabel* mBuildLabel = nullptr;
    SegmentedButton* mSegments = nullptr;
};
