// The program's exception hierarchy: every failure that travels to a caller is one of these.
#pragma once

#include <QString>
#include <exception>
#include <string>

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0)
        : mMessage(std::move(message)), mErrorNumber(errorNumber), mUtf8(mMessage.toStdString()) {}

    const QString& Message() const { return mMessage; }
    int ErrorNumber() const { return mErrorNumber; }
    // The class name shown in error reports.
    virtual QString TypeName() const { return QStringLiteral("RuntimeException"); }
    const char* what() const noexcept override { return mUtf8.c_str(); }

protected:
    void SetMessage(const QString& message) {
        mMessage = message;
        mUtf8 = message.toStdString();
    }

private:
    QString mMessage;
    int mErrorNumber;
    std::string mUtf8;
};

#define PLENMOOR_EXCEPTION(Name, Base)                                                                       \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
        QString TypeName() const override { return QStringLiteral(#Name); }                                  \
    };

PLENMOOR_EXCEPTION(DatabaseException, RuntimeException)
PLENMOOR_EXCEPTION(IOException, RuntimeException)
PLENMOOR_EXCEPTION(JSONException, RuntimeException)
PLENMOOR_EXCEPTION(NilObjectException, RuntimeException)
PLENMOOR_EXCEPTION(KeyNotFoundException, RuntimeException)
PLENMOOR_EXCEPTION(OutOfBoundsException, RuntimeException)
PLENMOOR_EXCEPTION(TypeMismatchException, RuntimeException)
PLENMOOR_EXCEPTION(InvalidArgumentException, RuntimeException)
// End of the program or of a thread: the unhandled-error handling ignores these.
PLENMOOR_EXCEPTION(EndException, RuntimeException)
PLENMOOR_EXCEPTION(ThreadEndException, RuntimeException)
