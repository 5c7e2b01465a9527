/*
 * Appends an incremental update to a finished PDF so that it carries new document information.
 * WithInfo finds the last startxref and trailer and reads the trailer dictionary with a Reader. It
 * looks up the old Info object's offset in the classic cross-reference table that startxref points
 * to, and reads that object's dictionary. It then appends a new Info object under the next free
 * object number, a one-entry cross-reference section, and a trailer whose Prev points at the old
 * table. Every failed read goes through Unreadable, which throws.
 */
#include "core/export/PDFInfoUpdate.h"

#include "core/base/Exceptions.h"

namespace PDFInfoUpdate {

namespace {

// Ends every failed read by throwing a RuntimeException that names the part, e.g. "The PDF's
// trailer cannot be read."
[[noreturn]] void Unreadable(const char* what) {
    throw RuntimeException(QStringLiteral("The PDF's %1 cannot be read.").arg(QLatin1String(what)));
}

// Peek returns NUL past the end, so a token that runs to the end of the data also meets a
// delimiter.
bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return IsWhite(c) || c == '/' || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']';
}

// Reads PDF objects from a byte range, keeping their raw text.
class Reader {
public:
    Reader(const QByteArray& data, qsizetype position) : mData(data), mPos(position) {}

    qsizetype Position() const { return mPos; }
    bool AtEnd() const { return mPos >= mData.size(); }
    char Peek(qsizetype ahead = 0) const { return mPos + ahead < mData.size() ? mData[mPos + ahead] : '\0'; }

    // A comment runs from a percent sign to the next line end, and the line end is then skipped as
    // whitespace.
    void SkipWhite() {
        while (!AtEnd() && (IsWhite(Peek()) || Peek() == '%')) {
            if (Peek() == '%') {
                while (!AtEnd() && Peek() != '\n' && Peek() != '\r')
                    ++mPos;
            } else {
                ++mPos;
            }
        }
    }

    // One object's raw text: a name, number, keyword, string, array or dictionary.
    QByteArray Object() {
        SkipWhite();
        const qsizetype start = mPos;
        if (AtEnd())
            Unreadable("object");
        // Strings, hex strings, dictionaries and arrays are skipped whole, so the delimiters
        // inside them never end the object early.
        if (Peek() == '(')
            SkipLiteral();
        else if (Peek() == '<' && Peek(1) == '<')
            SkipNested("<<", ">>");
        else if (Peek() == '<')
            SkipUntil('>');
        else if (Peek() == '[')
            SkipNested("[", "]");
        else
            SkipToken();
        // A delimiter that opens nothing, such as a stray ")" or "]", consumes no byte, and
        // throwing here keeps the callers' loops from spinning on it.
        if (mPos == start)
            Unreadable("object");
        return mData.mid(start, mPos - start);
    }

    // The entries of the dictionary that starts here, raw, in order.
    std::vector<std::pair<QByteArray, QByteArray>> Dictionary() {
        SkipWhite();
        if (Peek() != '<' || Peek(1) != '<')
            Unreadable("dictionary");
        mPos += 2;
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        for (;;) {
            SkipWhite();
            if (AtEnd())
                Unreadable("dictionary");
            if (Peek() == '>' && Peek(1) == '>') {
                mPos += 2;
                return entries;
            }
            QByteArray key = Object();
            if (!key.startsWith('/'))
                Unreadable("dictionary");
            entries.emplace_back(key.mid(1), Object());
            // A number may start an indirect reference: for "/Root 1 0 R" the value becomes "1 0
            // R", while "/Size 12 /Root" keeps "12" because no generation follows.
            if (IsNumber(entries.back().second))
                entries.back().second += ReferenceTail();
        }
    }

    static bool IsNumber(const QByteArray& token) {
        bool ok = false;
        token.toLongLong(&ok);
        return ok;
    }

private:
    // " g R" when an indirect reference "n g R" continues here (consumed), else nothing.
    QByteArray ReferenceTail() {
        const qsizetype start = mPos;
        SkipWhite();
        const qsizetype digits = mPos;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
            ++mPos;
        const QByteArray generation = mData.mid(digits, mPos - digits);
        SkipWhite();
        // The R must stand alone, so "12 0 Rx" is not taken as a reference.
        if (!generation.isEmpty() && Peek() == 'R' && IsDelimiter(Peek(1))) {
            ++mPos;
            return ' ' + generation + " R";
        }
        mPos = start;
        return {};
    }

    void SkipToken() {
        if (Peek() == '/')
            ++mPos;
        while (!AtEnd() && !IsDelimiter(Peek()))
            ++mPos;
    }
    void SkipUntil(char end) {
        const qsizetype found = mData.indexOf(end, mPos);
        if (found < 0)
            Unreadable("string");
        mPos = found + 1;
    }
    // Counts parentheses so that balanced pairs stay inside the string, and a backslash skips the
    // byte after it so escaped parentheses are not counted.
    void SkipLiteral() {
        int depth = 0;
        while (!AtEnd()) {
            const char c = mData[mPos++];
            if (c == '\\')
                ++mPos;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return;
        }
        Unreadable("string");
    }
    // Reads the member objects one by one instead of searching for the closing bytes, so a ">>"
    // inside a nested string or dictionary does not end the outer one.
    void SkipNested(const char* open, const char* close) {
        mPos += qsizetype(qstrlen(open));
        for (;;) {
            SkipWhite();
            if (AtEnd())
                Unreadable("array or dictionary");
            if (mData.mid(mPos, qstrlen(close)) == close) {
                mPos += qsizetype(qstrlen(close));
                return;
            }
            Object();
        }
    }

    const QByteArray& mData;
    qsizetype mPos;
};

// Writes the text as a hex string of big-endian UTF-16 after a two-byte prefix; the code unit for
// "A" adds "0041", and a surrogate pair goes out as its two code units.
QByteArray HexText(const QString& text) {
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray ValueOf(const std::vector<std::pair<QByteArray, QByteArray>>& entries, const QByteArray& key) {
    for (const auto& [name, value] : entries) {
        if (name == key)
            return value;
    }
    return {};
}

// Byte offset of the object from the classic cross-reference table at xrefOffset.
qsizetype ObjectOffset(const QByteArray& pdf, qsizetype xrefOffset, qint64 number) {
    Reader reader(pdf, xrefOffset);
    if (reader.Object() != "xref")
        Unreadable("cross-reference table");
    // Walks the subsections, each a "start count" pair followed by count entries of offset,
    // generation and kind; reaching the trailer without an in-use entry for the number throws.
    for (;;) {
        const QByteArray first = reader.Object();
        if (first == "trailer")
            Unreadable("Info object");
        const qint64 start = first.toLongLong();
        const qint64 count = reader.Object().toLongLong();
        for (qint64 n = start; n < start + count; ++n) {
            const QByteArray offset = reader.Object();
            reader.Object(); // generation
            const QByteArray kind = reader.Object();
            if (n == number && kind == "n")
                return qsizetype(offset.toLongLong());
        }
    }
}

} // namespace

QByteArray WithInfo(const QByteArray& pdf, const std::vector<std::pair<QString, QString>>& fields) {
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailerAt < 0)
        Unreadable("trailer");
    Reader after(pdf, startxref + 9);
    bool ok = false;
    const qsizetype previousXref = qsizetype(after.Object().toLongLong(&ok));
    if (!ok || previousXref <= 0 || previousXref >= pdf.size())
        Unreadable("trailer");
    const auto trailer = Reader(pdf, trailerAt + 7).Dictionary();
    const qint64 size = ValueOf(trailer, "Size").toLongLong(&ok);
    const QByteArray root = ValueOf(trailer, "Root");
    if (!ok || size <= 0 || root.isEmpty())
        Unreadable("trailer");

    // The old Info entries that are not replaced keep their place and their raw text.
    std::vector<std::pair<QByteArray, QByteArray>> info;
    const QByteArray oldInfo = ValueOf(trailer, "Info");
    if (!oldInfo.isEmpty()) {
        // The Info value is a reference such as "5 0 R", and the text before its first space is
        // the object number.
        Reader object(pdf, ObjectOffset(pdf, previousXref, oldInfo.left(oldInfo.indexOf(' ')).toLongLong()));
        object.Object(); // number
        object.Object(); // generation
        if (object.Object() != "obj")
            Unreadable("Info object");
        info = object.Dictionary();
    }
    // Each given field first drops any entry with its key, whether old or given earlier, then goes
    // to the end, so for a repeated name the last value wins.
    for (const auto& [name, value] : fields) {
        const QByteArray key = name.toLatin1();
        std::erase_if(info, [&key](const auto& entry) { return entry.first == key; });
        info.emplace_back(key, HexText(value));
    }

    QByteArray update = pdf;
    if (!update.endsWith('\n'))
        update += '\n';
    const qsizetype infoOffset = update.size();
    // The old Size is the first unused object number: with Size 12 the new Info is object 12, its
    // section is "12 1", and the trailer's Size becomes 13.
    update += QByteArray::number(size) + " 0 obj\n<<\n";
    for (const auto& [name, value] : info)
        update += '/' + name + ' ' + value + '\n';
    update += ">>\nendobj\n";
    const qsizetype xrefOffset = update.size();
    update += "xref\n" + QByteArray::number(size) + " 1\n";
    // Ten digits of offset, five of generation, "n", a space and a newline make each entry 20
    // bytes long.
    update += QByteArray::number(infoOffset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(size + 1) + "\n/Root " + root + "\n/Info " +
              QByteArray::number(size) + " 0 R\n/Prev " + QByteArray::number(previousXref) + '\n';
    const QByteArray id = ValueOf(trailer, "ID");
    if (!id.isEmpty())
        update += "/ID " + id + '\n';
    update += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return update;
}

} // namespace PDFInfoUpdate
