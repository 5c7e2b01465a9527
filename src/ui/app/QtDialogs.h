// The Qt form of the dialogs interface: message boxes and file dialogs.
#pragma once

#include "core/base/Dialogs.h"

class QtDialogs : public Dialogs {
public:
    int Alert(const AlertRequest& request) override;
    void Message(const QString& message, const QString& explanation, QObject* parent) override;
    QString OpenFile(const FileRequest& request) override;
    QString SaveFile(const FileRequest& request) override;
};
