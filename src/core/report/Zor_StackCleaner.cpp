/*
 * Rewrites an exception's frame names into report lines. CleanStack drops empty, start-up and
 * exception-machinery frames and keeps frames without '%' verbatim. A frame with '%' goes to
 * CleanMangledFunction, which splits it into name, result codes and argument codes. Both code
 * fields are decoded by ParseParams, a small state machine over one-character type codes, and the
 * result is assembled into a Sub, Function or Event line.
 */
#include "core/report/Zor_StackCleaner.h"

#include "core/base/Exceptions.h"

#include <QRegularExpression>
#include <vector>

namespace Zor_StackCleaner {

namespace {

// Frames that only start the program: they never give a line.
bool IsStartupFrame(const QString& frame) {
    // The whole frame must match, ignoring case: "Main" is dropped, but "main(int, char**)" is
    // not.
    static const QStringList kStartup = {
        QStringLiteral("_NewAppInstance"),
        QStringLiteral("_Main"),
        QStringLiteral("% main"),
        QStringLiteral("main"),
        QStringLiteral("_start"),
        QStringLiteral("__libc_start_main"),
        QStringLiteral("__libc_start_call_main"),
        QStringLiteral("QCoreApplication::exec()"),
        QStringLiteral("QGuiApplication::exec()"),
        QStringLiteral("QApplication::exec()"),
        QStringLiteral("QEventLoop::exec(QFlags<QEventLoop::ProcessEventsFlag>)")};
    for (const QString& startup : kStartup) {
        if (frame.compare(startup, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The frames of the exception machinery itself: taking the stack, and the constructors of the program's
// exceptions (inherited ones read "Derived::Base(").
bool IsExceptionMachinery(const QString& frame) {
    // Matches "NilObjectException::NilObjectException(" and also an inherited constructor such as
    // "NilObjectException::RuntimeException(", because both parts only need to end in "Exception".
    // Any frame containing "backtrace" is dropped as well.
    static const QRegularExpression constructor(QStringLiteral("(^|::)\\w*Exception::\\w*Exception\\("));
    return frame.startsWith(QLatin1String("CallStack::")) || frame.contains(QLatin1String("backtrace")) ||
           constructor.match(frame).hasMatch();
}

// These codes need no further character. An unknown code gives "", and ParseParams then adds no
// entry for it.
QString TypeOfCode(QChar code) {
    switch (code.unicode()) {
    case 'y':
        return QStringLiteral("text");
    case 'v':
        return QStringLiteral("variant");
    case 'p':
        return QStringLiteral("ptr");
    case 'x':
        return QStringLiteral("auto");
    case 'e':
        return QStringLiteral("currency");
    default:
        return {};
    }
}

} // namespace

QStringList ParseParams(const QString& field) {
    // Integer, Unsigned, Float and Array each consume exactly one more character and then return
    // to Start. ClassName and Bracketed gather characters until '>'.
    enum class State { Start, Integer, Unsigned, ClassName, Float, Array, Bracketed };
    State state = State::Start;
    QStringList entries;
    // Array and byref marks record the index the next entry will take. They are applied after the
    // walk, because that entry does not exist yet when the mark is read.
    std::vector<std::pair<qsizetype, int>> arrayMarks;
    std::vector<qsizetype> byrefMarks;
    QString gathered;
    // A bracketed name right after an integer code names that integer's enumeration; after any other
    // code (a structure "t", a special string "?") it is the type itself. Either way one entry per type.
    bool namesTheInteger = false;
    for (const QChar c : field) {
        switch (state) {
        case State::Start: {
            const bool afterInteger = namesTheInteger;
            namesTheInteger = false;
            if (c == u'i')
                state = State::Integer;
            else if (c == u'u')
                state = State::Unsigned;
            else if (c == u'o')
                state = State::ClassName;
            else if (c == u'f')
                state = State::Float;
            else if (c == u'A')
                state = State::Array;
            else if (c == u'b')
                entries << QStringLiteral("boolean");
            else if (c == u's')
                entries << QStringLiteral("string");
            else if (c == u'c')
                entries << QStringLiteral("color");
            else if (c == u'&')
                byrefMarks.push_back(entries.size());
            else if (c == u'<') {
                state = State::Bracketed;
                // The flag survives only into a bracket. "i4<Color>" first adds "int32", then the
                // bracket replaces it, leaving the single entry "Color".
                namesTheInteger = afterInteger;
                gathered.clear();
            } else if (const QString text = TypeOfCode(c); !text.isEmpty())
                entries << text;
            break;
        }
        case State::ClassName:
            if (c == u'>') {
                entries << gathered;
                gathered.clear();
                state = State::Start;
            } else if (c != u'<') {
                gathered += c;
            }
            break;
        case State::Bracketed:
            if (c == u'>') {
                if (namesTheInteger && !entries.isEmpty())
                    entries.last() = gathered;
                else
                    entries << gathered;
                namesTheInteger = false;
                state = State::Start;
            } else {
                gathered += c;
            }
            break;
        case State::Integer:
        case State::Unsigned:
            // The digit counts bytes: "i4" gives "int32" and "u8" gives "uint64".
            entries << (state == State::Integer ? QStringLiteral("int") : QStringLiteral("uint")) +
                           QString::number(c.digitValue() * 8);
            namesTheInteger = true;
            state = State::Start;
            break;
        case State::Float:
            if (c == u'4')
                entries << QStringLiteral("single");
            else if (c == u'8')
                entries << QStringLiteral("double");
            state = State::Start;
            break;
        case State::Array:
            // The digit after 'A' is the dimension count. "A2i4" marks index 0 with 2 dimensions,
            // and the entry later ends as "int32(,)".
            arrayMarks.emplace_back(entries.size(), c.digitValue());
            state = State::Start;
            break;
        }
    }
    // A mark that finds no entry (a field cut short) is passed over.
    for (const auto& [position, dimensions] : arrayMarks) {
        // One comma fewer than the dimensions, never negative: 1 gives "()", 3 gives "(,,)".
        if (position < entries.size())
            entries[position] +=
                QStringLiteral("(") + QString(qMax(0, dimensions - 1), u',') + QStringLiteral(")");
    }
    // Byref is applied after the array suffix, so "&A1s" gives "byref string()".
    for (const qsizetype position : byrefMarks) {
        if (position < entries.size())
            entries[position].prepend(QStringLiteral("byref "));
    }
    return entries;
}

QString CleanMangledFunction(const QString& symbol) {
    if (IsStartupFrame(symbol))
        return {};
    // "Window1.Resize%i4%o<Window1>i4i4" splits into name, result codes and argument codes; any
    // fields after the third are ignored.
    const QStringList fields = symbol.split(u'%');
    if (fields.size() < 3)
        return {};
    QString name = fields[0];
    QString result;
    if (!fields[1].isEmpty()) {
        // Only the last type read counts as the result.
        const QStringList results = ParseParams(fields[1]);
        if (!results.isEmpty())
            result = results.last();
    }
    QStringList arguments = ParseParams(fields[2]);

    // A '$' prefixes the first argument with "extends " and is removed. Otherwise a first argument
    // equal, ignoring case, to the name's text before its first '.' is dropped: in the example
    // above "Window1" goes.
    if (name.contains(u'$')) {
        if (!arguments.isEmpty())
            arguments.first().prepend(QStringLiteral("extends "));
        name.remove(u'$');
    } else if (!arguments.isEmpty() &&
               arguments.first().compare(name.section(u'.', 0, 0), Qt::CaseInsensitive) == 0) {
        arguments.removeFirst();
    }
    // '=' and '*' both mark the last argument. If both are present, the last argument reads
    // "paramarray assigns ...".
    if (name.contains(u'=')) {
        if (!arguments.isEmpty())
            arguments.last().prepend(QStringLiteral("assigns "));
        name.remove(u'=');
    }
    if (name.contains(u'*')) {
        if (!arguments.isEmpty())
            arguments.last().prepend(QStringLiteral("paramarray "));
        name.remove(u'*');
    }
    QString kind;
    // A '#' makes the line an Event even when it has a result.
    if (name.contains(u'#')) {
        kind = QStringLiteral("Event");
        name.remove(u'#');
    } else {
        kind = result.isEmpty() ? QStringLiteral("Sub") : QStringLiteral("Function");
    }
    // The example above becomes "Function Window1.Resize( int32, int32 ) as int32"; with no
    // arguments the line ends in "()".
    QString line = kind + u' ' + name;
    line += arguments.isEmpty()
                ? QStringLiteral("()")
                : QStringLiteral("( ") + arguments.join(QStringLiteral(", ")) + QStringLiteral(" )");
    if (!result.isEmpty())
        line += QStringLiteral(" as ") + result;
    return line;
}

QStringList CleanStack(const QStringList& frames) {
    QStringList lines;
    for (const QString& frame : frames) {
        if (frame.isEmpty() || IsStartupFrame(frame) || IsExceptionMachinery(frame))
            continue;
        // A mangled frame that CleanMangledFunction rejects (a start-up name, fewer than two '%')
        // comes back as "" and is dropped.
        const QString line = frame.contains(u'%') ? CleanMangledFunction(frame) : frame;
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList CleanStack(const RuntimeException& error) {
    return CleanStack(error.Stack().FrameNames());
}

} // namespace Zor_StackCleaner
