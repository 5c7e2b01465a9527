// The program's exception hierarchy: every failure that travels to a caller is one of these.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// The return addresses of the calls that led to a point, taken cheaply there and named only when asked.
class CallStack {
public:
    // The calls that led here, without the capture itself and the given number of callers above it.
    static CallStack Capture(int skip = 0);
    // One demangled function name per frame, innermost first; "" for a frame without a symbol.
    QStringList FrameNames() const;
    bool IsEmpty() const { return mFrames.empty(); }

private:
    std::vector<void*> mFrames;
};

class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0)
        : mMessage(std::move(message)), mErrorNumber(errorNumber), mUtf8(mMessage.toStdString()),
          mStack(std::make_shared<CallStack>(CallStack::Capture())) {}

    // Where the exception was made, for error reports.
    const CallStack& Stack() const { return *mStack; }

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
    // Shared, so that copying an exception while it is thrown and caught stays cheap.
    std::shared_ptr<CallStack> mStack;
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
