#include "core/import/LeaveText.h"

#include "core/document/Sqlite.h"
#include "core/import/ImportLog.h"
#include "core/import/PastedText.h"

#include <QRegularExpression>

namespace Import {

namespace {

// Greedy groups: the short name is the longest word run that still leaves a month after it, and the
// "registrar" matched is the last one on the line, with the last "approved" before it. Word characters are
// letters of any script, so that short names such as "NÍB" are read whole.
const QRegularExpression& LeaveLinePattern() {
    static const QRegularExpression re = [] {
        QRegularExpression pattern(
            QStringLiteral(
                "^(\\w*)(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)(.*)approved(.*)registrar"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption |
                QRegularExpression::UseUnicodePropertiesOption);
        pattern.optimize();
        return pattern;
    }();
    return re;
}

// Text whose characters all come before the combining marks is composed already; most pastes are, and
// skip the work.
QString Composed(const QString& line) {
    for (const QChar c : line) {
        if (c.unicode() >= 0x300)
            return line.normalized(QString::NormalizationForm_C);
    }
    return line;
}

} // namespace

// Matched line by line rather than over the whole text: a line that exhausts the matcher's limits then
// stays as it is instead of ending the reshaping of every line after it.
// An accent pasted as a mark of its own is no word character: the line is matched with its letters composed.
QString ReshapeLeaveLine(const QString& line) {
    const QString composed = Composed(line);
    const QRegularExpressionMatch match = LeaveLinePattern().match(composed);
    if (!match.hasMatch())
        return line;
    const QChar tab(u'\t');
    return match.captured(1) + tab + match.captured(2) + match.captured(3) + tab + match.captured(4) +
           composed.mid(match.capturedEnd(0));
}

RegistrarIndex RegistrarIndex::Read(SQLiteDatabase& db) {
    RegistrarIndex index;
    Statement query(db, QStringLiteral("SELECT Reg_ID, ShortName FROM Registrars WHERE TRUE"));
    while (query.Step())
        index.Add(query.Column(1).StringValue(), query.Column(0).IntegerValue());
    return index;
}

void RegistrarIndex::Add(const QString& shortName, qint64 regID) {
    mIDs.insert(ShortNameKey(shortName), regID);
}

std::optional<qint64> RegistrarIndex::Find(const QString& shortName) const {
    const auto found = mIDs.constFind(ShortNameKey(shortName));
    if (found == mIDs.constEnd())
        return std::nullopt;
    return *found;
}

QString StatusText(LeaveStatus status) {
    switch (status) {
    case LeaveStatus::Valid:
        return QStringLiteral("valid");
    case LeaveStatus::DatesInvalid:
        return QStringLiteral("dates invalid");
    case LeaveStatus::NameInvalid:
        break;
    }
    return QStringLiteral("name invalid");
}

std::vector<LeaveRow> ParseLeaveText(const QString& text, const RegistrarIndex& registrars,
                                     const QDate& today) {
    const QStringList lines = SplitLines(text);
    std::vector<LeaveRow> rows;
    rows.reserve(lines.size());
    for (const QString& line : lines) {
        LeaveRow row;
        const QStringList fields = ReshapeLeaveLine(line).split(QLatin1Char('\t'));
        if (fields.size() == 3) {
            row.ShortName = fields.at(0);
            row.Dates = fields.at(1);
            row.LeaveType = fields.at(2);
        }
        const std::optional<qint64> regID = registrars.Find(row.ShortName);
        // An ID the import could not store counts as a name that was not found.
        if (regID && *regID > 0) {
            row.RegID = *regID;
            const LeaveDates span = ParseLeaveDates(row.Dates, today);
            qCDebug(lcImport).noquote() << "start: " + span.StartSQLDate + ", end: " + span.EndSQLDate;
            if (span.IsSpan()) {
                row.Status = LeaveStatus::Valid;
                row.Span = span;
            } else {
                row.Status = LeaveStatus::DatesInvalid;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace Import
