// ModifierKeyTimer: polls the modifier keys and reports each one going down or coming up, Shift first, then
// Alt/Option, then the menu-shortcut key. A press and release between two ticks goes unseen.
#pragma once

#include <QTimer>

class ModifierKeyTimer : public QTimer {
    Q_OBJECT
public:
    explicit ModifierKeyTimer(QObject* parent = nullptr);

    bool ShiftPressed() const { return mShiftPressed; }
    bool AltOptionPressed() const { return mAltOptionPressed; }
    bool CtlCmdPressed() const { return mCtlCmdPressed; }

    // One poll, as a tick runs it.
    void Tick();

signals:
    void ShiftKeyDown();
    void ShiftKeyUp();
    void AltOptionKeyDown();
    void AltOptionKeyUp();
    void CtlCmdKeyDown();
    void CtlCmdKeyUp();

private:
    bool mAltOptionPressed = false;
    bool mCtlCmdPressed = false;
    bool mShiftPressed = false;
};
