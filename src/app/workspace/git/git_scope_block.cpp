#include "git_scope_block.h"

#include "core/app_exception.h"

#include <QByteArrayList>

namespace corvane::workspace {

namespace {

void refuseLineBreaks(const QString& path)
{
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QChar(0)))
        throw core::AppException(QStringLiteral("Der Pfad „%1“ enthält einen Zeilenumbruch und kann nicht in die "
                                                "Git-Konfiguration übernommen werden.")
                                     .arg(QString(path).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QByteArray trimmedEnd(const QByteArray& text)
{
    qsizetype end = text.size();
    while (end > 0 && isAsciiSpace(text.at(end - 1)))
        --end;
    return text.left(end);
}

QByteArray trimmedStart(const QByteArray& text)
{
    qsizetype start = 0;
    while (start < text.size() && isAsciiSpace(text.at(start)))
        ++start;
    return text.mid(start);
}

// Without its blank lines at the start: the first line with text keeps
// every byte, its indentation too.
QByteArray withoutLeadingBlankLines(const QByteArray& text)
{
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size() && isAsciiSpace(text.at(at)); ++at) {
        if (text.at(at) == '\n')
            start = at + 1;
    }
    // Nothing but white space: nothing is left.
    return trimmedStart(text).isEmpty() ? QByteArray() : text.mid(start);
}

QByteArray trimmed(const QByteArray& text)
{
    return trimmedStart(trimmedEnd(text));
}

// The start of the line before the one that starts at the position; -1
// at the text's start.
qsizetype previousLineStart(const QByteArray& text, qsizetype lineStart)
{
    if (lineStart <= 0)
        return -1;
    return text.lastIndexOf('\n', lineStart - 2) + 1;
}

// Where the rest of a block that lost its opening comment starts, for the
// END marker at the position: git's removal of the section before the block
// takes the comment before the next header with it, and leaves the
// includeIf section and its path line before the END marker. -1 when the
// two lines before the marker are not that.
qsizetype remainsStart(const QByteArray& text, qsizetype endAt)
{
    if (endAt > 0 && text.at(endAt - 1) != '\n')
        return -1;
    const qsizetype pathLine = previousLineStart(text, endAt);
    const qsizetype headerLine = previousLineStart(text, pathLine);
    if (pathLine < 0 || headerLine < 0)
        return -1;
    const QByteArray path = trimmed(text.mid(pathLine, endAt - pathLine));
    const QByteArray header = trimmed(text.mid(headerLine, pathLine - headerLine));
    const bool isPath = path.startsWith("path") && trimmedStart(path.mid(4)).startsWith('=');
    return isPath && header.startsWith("[includeIf \"gitdir:") && header.endsWith("\"]") ? headerLine : -1;
}

// Where the block that the END marker at the position closes starts: the
// nearest BEGIN before it at or after the position from, else the rest of a
// block that lost its BEGIN; -1 for a lone END marker.
qsizetype blockStart(const QByteArray& text, qsizetype endAt, qsizetype from)
{
    const qsizetype beginAt = text.lastIndexOf(GitScopeBlock::beginMarker.toUtf8(), endAt);
    return beginAt >= from ? beginAt : remainsStart(text, endAt);
}

} // namespace

QString GitScopeBlock::build(const QString& gitdirPath, const QString& configPath)
{
    return beginMarker + QLatin1Char('\n') + QStringLiteral("[includeIf \"gitdir:") + gitdirCondition(gitdirPath)
        + QStringLiteral("\"]\n\tpath = ") + configValue(configPath) + QLatin1Char('\n') + endMarker;
}

QString GitScopeBlock::gitdirCondition(const QString& gitdirPath)
{
    refuseLineBreaks(gitdirPath);
    QString condition;
    condition.reserve(gitdirPath.size() + 8);
    for (const QChar c : gitdirPath) {
        // Git's wildmatch reads these as pattern characters; a backslash
        // makes them literal. The section name then needs every backslash
        // and double quote escaped once more.
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            condition += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            condition += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('"'))
            condition += QStringLiteral("\\\"");
        else
            condition += c;
    }
    return condition;
}

QString GitScopeBlock::configValue(const QString& path)
{
    refuseLineBreaks(path);
    static const QString special = QStringLiteral("\"\\#;\t");
    bool needsQuotes = path.isEmpty() || path.front().isSpace() || path.back().isSpace();
    for (const QChar c : path)
        needsQuotes = needsQuotes || special.contains(c);
    if (!needsQuotes)
        return path;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

bool GitScopeBlock::endsInAnUnfinishedLine(const QByteArray& text)
{
    return !trimmed(text).isEmpty() && !text.endsWith('\n') && !trimmedEnd(text).endsWith(endMarker.toUtf8());
}

qsizetype GitScopeBlock::endOfTheBlock(const QByteArray& text)
{
    const QByteArray end = endMarker.toUtf8();
    qsizetype blockEnd = 0;
    qsizetype from = 0;
    for (qsizetype endAt = text.indexOf(end, from); endAt >= 0; endAt = text.indexOf(end, from)) {
        if (blockStart(text, endAt, from) >= 0)
            blockEnd = endAt + end.size();
        from = endAt + end.size();
    }
    return blockEnd;
}

QByteArray GitScopeBlock::replace(const QByteArray& text, const QByteArray& block)
{
    const QByteArray end = endMarker.toUtf8();
    // Every complete block (an END and the nearest BEGIN before it), and
    // the rest of one that lost its BEGIN (an END right after an includeIf
    // section of a gitdir and its path), goes from where it stands; the
    // text around it closes up with one line break. Another lone marker
    // stays.
    QByteArray rest = text;
    qsizetype from = 0;
    for (qsizetype endAt = rest.indexOf(end, from); endAt >= 0; endAt = rest.indexOf(end, from)) {
        const qsizetype beginAt = blockStart(rest, endAt, from);
        if (beginAt < 0) {
            from = endAt + end.size();
            continue;
        }
        const QByteArray before = trimmedEnd(rest.left(beginAt));
        const QByteArray after = withoutLeadingBlankLines(rest.mid(endAt + end.size()));
        rest = before.isEmpty() || after.isEmpty() ? before + after : before + '\n' + after;
        from = before.size();
    }
    // The block is the last section: a setting the user adds after it later
    // (such as a credential helper) comes before it at the next sync.
    if (trimmed(rest).isEmpty())
        return block + '\n';
    return trimmedEnd(rest) + "\n\n" + block + '\n';
}

} // namespace corvane::workspace
