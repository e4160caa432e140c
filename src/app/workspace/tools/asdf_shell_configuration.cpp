#include "asdf_shell_configuration.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/stat.h>

namespace corvane::workspace {

namespace {

// The shell's file name in lower case: the last part after "/" (a "\" reads
// as "/").
QString shellBasename(const std::optional<QString>& shell)
{
    QString path = shell.value_or(QString()).trimmed();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
}

QStringList relativeStartupFiles(AsdfManagedShell shell)
{
    switch (shell) {
    case AsdfManagedShell::bash:
        return { QStringLiteral(".bash_profile"), QStringLiteral(".bashrc") };
    case AsdfManagedShell::zsh:
        return { QStringLiteral(".zshrc") };
    case AsdfManagedShell::fish:
        return { QStringLiteral(".config/fish/config.fish") };
    case AsdfManagedShell::powershell:
        return { QStringLiteral(".config/powershell/profile.ps1") };
    case AsdfManagedShell::posix:
        return { QStringLiteral(".profile") };
    }
    return {};
}

// The part of the line before its comment.
QString startupLineCommandPart(const QString& line)
{
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
            || c == QLatin1Char('\f');
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('#') && (i == 0 || blank(line.at(i - 1))))
            return line.left(i);
    }
    return line;
}

} // namespace

AsdfManagedShell detectAsdfManagedShell(const std::optional<QString>& shell)
{
    const QString name = shellBasename(shell);
    if (name.contains(QLatin1String("zsh")))
        return AsdfManagedShell::zsh;
    if (name.contains(QLatin1String("fish")))
        return AsdfManagedShell::fish;
    if (name.contains(QLatin1String("pwsh")) || name.contains(QLatin1String("powershell")))
        return AsdfManagedShell::powershell;
    if (name.contains(QLatin1String("bash")) || name.isEmpty())
        return AsdfManagedShell::bash;
    return AsdfManagedShell::posix;
}

QStringList asdfShellRcAbsolutePaths(const QString& home, AsdfManagedShell shell)
{
    const QString base = home.endsWith(QLatin1Char('/')) ? home.chopped(1) : home;
    QStringList paths;
    for (const QString& relative : relativeStartupFiles(shell))
        paths.append(base + QLatin1Char('/') + relative);
    if (shell == AsdfManagedShell::bash) {
        // Bash passes over a login file only where it is missing (a link to
        // a missing place too); one it cannot open for another reason (a
        // link to itself) it names in an error and reads no later one.
        const auto passedOver = [](const QString& path) {
            struct stat status {};
            return ::stat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
        };
        for (const char* login : { ".bash_profile", ".bash_login", ".profile" }) {
            const QString path = base + QLatin1Char('/') + QLatin1String(login);
            if (!passedOver(path)) {
                paths.first() = path;
                break;
            }
        }
    }
    return paths;
}

const ShellPathEntry& asdfShimsPathEntry()
{
    static const ShellPathEntry entry {
        { QStringLiteral("# asdf shims (Corvane)"), QStringLiteral("${ASDF_DATA_DIR:-$HOME/.asdf}/shims"),
            QStringLiteral(".asdf/shims"), QStringLiteral("$ASDF_DATA_DIR/shims") },
        { QStringLiteral("${ASDF_DATA_DIR:-$HOME/.asdf}/shims"),
            QStringLiteral("${ASDF_DATA_DIR:-${HOME}/.asdf}/shims"), QStringLiteral("${ASDF_DATA_DIR}/shims"),
            QStringLiteral("${HOME}/.asdf/shims") },
    };
    return entry;
}

bool asdfShimsPathIsConfigured(const QString& text, AsdfManagedShell shell, bool interactiveOnly)
{
    return shellStartupTextHasEntry(text, asdfShimsPathEntry(), shell, interactiveOnly);
}

const QString& interactiveShellGuardPattern()
{
    static const QString pattern = QStringLiteral(
        "^(case[[:space:]]+(\"\\$-\"|\\$-)[[:space:]]+in[[:space:]]+\\(?\\*i\\*\\)[[:space:]]*;;[[:space:]]*"
        "\\(?\\*\\)[[:space:]]*return[[:space:]]*;;[[:space:]]*esac"
        "|(\\[[[:space:]]+-z[[:space:]]+(\"\\$PS1\"|\\$PS1)[[:space:]]+\\]"
        "|test[[:space:]]+-z[[:space:]]+(\"\\$PS1\"|\\$PS1)"
        "|\\[\\[[[:space:]]+(\"\\$-\"|\\$-)[[:space:]]+!=[[:space:]]+\\*i\\*[[:space:]]+\\]\\])"
        "[[:space:]]*&&[[:space:]]*return"
        "|\\[\\[[[:space:]]+(\"\\$-\"|\\$-)[[:space:]]+==?[[:space:]]+\\*i\\*[[:space:]]+\\]\\]"
        "[[:space:]]*\\|\\|[[:space:]]*return)[[:space:]]*$");
    return pattern;
}

namespace {

// Fish's and PowerShell's rule: a marker in the part of a line before its
// comment, or a block's marker line followed by a line that runs.
bool startupTextHasMarker(const QString& text, const QStringList& markers)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString command = startupLineCommandPart(line);
        for (const QString& marker : markers) {
            if (!marker.startsWith(QLatin1Char('#'))) {
                if (command.contains(marker))
                    return true;
                continue;
            }
            const bool blockFollows
                = i + 1 < lines.size() && !startupLineCommandPart(lines.at(i + 1)).trimmed().isEmpty();
            if (line.trimmed().startsWith(marker) && blockFollows)
                return true;
        }
    }
    return false;
}

// One word of a line of a POSIX shell: its text as written, and its value
// with the quotes resolved, where every expansion reads "${NAME}" or
// "${...}" as written ("~" at the start of a part of a list reads
// "${HOME}"), and what no reading can know (a command's output, "$1", a
// "$" in single quotes) reads as the character U+0001.
struct ShellWord {
    QString raw;
    QString value;
    bool substitution = false;
    // "${NAME?...}" or "${NAME:?...}": a shell that is not interactive ends
    // there where NAME is unset (or empty).
    bool endsShellWhereUnset = false;
    // A command substitution over several lines.
    bool multiLine = false;
    // The text of each arithmetic expansion in it ("$((...))", "$[...]") and
    // of an arithmetic command ("((...))"); "[" where bash may refuse a
    // subscript in it (arithmeticMayStop) and stop reading the file there,
    // and "!NAME" for "${!NAME}", which stops where NAME holds such an
    // element. (The name of "${!NAME}" and "${NAME@P}", marked "{NAME@",
    // is read for what it may assign, not evaluated as arithmetic.)
    QStringList arithmetic;
};

// A here-document: the word that ends it; with "<<-" the line of that
// word may start with tabs. Where the word is quoted, its text is taken as
// it stands; else a line of it that ends in a backslash goes on in the
// next line, as bash reads it.
struct HereDocument {
    QString delimiter;
    bool tabs = false;
    bool quoted = false;
};

// A line (or lines joined by an open quote, a backslash at the line's end
// or an operator after which the command goes on) split into commands and
// words. The text of the here-documents begun in it is not part of it.
struct ShellLine {
    // A case item's end (";;", ";&", ";;&") stands as a command of its own
    // whose one word is ";;", a ")" that closes no "(" (a case item's
    // pattern) as one whose one word is ")".
    QList<QList<ShellWord>> commands;
    // The operator that ends each command of commands: "|", "||", "&&",
    // "|&", "&", "(" or ")"; empty for the end of a line, ";" or a mark.
    QStringList operators;
    // Whether each command of commands stands in "( )" (a subshell): what
    // it declares or unsets there is gone after it.
    QList<bool> subshells;
    // The here-documents begun in the text, in order: their text follows the
    // line on which each begins.
    QList<HereDocument> hereDocuments;
    // Names that a "NAME ()" on this line defines as functions, and the
    // index of each such command in commands.
    QStringList functions;
    QList<qsizetype> functionCommands;
    // "&", "|", "(", ")", a redirection or a here-document.
    bool complex = false;
    // A quote or an expansion that the text does not close, or a backslash
    // at its end: the next line belongs to the same words.
    bool open = false;
    // An "&&", "||" or "|" with no command after it yet, or a "(" not yet
    // closed (a subshell, an array or a function body): the command goes on
    // in the next line (after the text of a here-document begun before).
    bool continues = false;
    // A word that ends a shell that is not interactive where a name is unset
    // (ShellWord::endsShellWhereUnset), and the index in commands of the
    // command each such word belongs to (one past the last for a
    // redirection's file after the last command).
    bool endsShellWhereUnset = false;
    QList<qsizetype> endingCommands;
    // A command substitution ("$( )" or backticks) over several lines.
    bool multiLineSubstitution = false;
    // The arithmetic of the words (ShellWord::arithmetic), also of those
    // that name a redirection's file, each with the index in commands of
    // the command it belongs to.
    QList<std::pair<qsizetype, QString>> arithmetic;
    // A conditional ("[[ ... ]]") that goes on over several lines: bash
    // reads what follows "&&" or "||" there as its operands, and stops
    // reading the file where they are not.
    bool multiLineCondition = false;
    // An operator where bash takes none ("&&", "|", ";" or "&" where no
    // command precedes it): bash reads the file no further.
    bool syntaxError = false;
    // The names of "{NAME}>FILE" (and the other redirections): each is
    // given the number of the descriptor opened, with the index in commands
    // of the command the redirection belongs to.
    QList<std::pair<qsizetype, QString>> descriptorNames;
    // The word of each here-string ("<<< WORD"), with the index in commands
    // of the command it belongs to; another input of that command after it
    // ("<", "<&", "<>" or a here-document, to descriptor 0) as a word "<".
    QList<std::pair<qsizetype, ShellWord>> hereStrings;
};

// "${NAME?...}" or "${NAME:?...}" anywhere in an expansion's text.
const QRegularExpression& failsWhereUnset()
{
    static const QRegularExpression expression(QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*|[0-9]+):?\\?"));
    return expression;
}

const QChar unknown(0x1);

bool isNameCharacter(QChar c, bool first)
{
    return c == QLatin1Char('_') || (c.isLetter() && c.unicode() < 128) || (!first && c.isDigit());
}

// The index of the backtick that ends a command substitution begun before
// text[from], or -1 where the text ends first.
qsizetype backtickEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('`'))
            return i;
    }
    return -1;
}

// The index of the "'" that ends $'...' whose text begins at text[from]
// (after its "$'"), or -1 where the text ends first: a backslash quotes the
// next character, "\'" too.
qsizetype ansiQuoteEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('\''))
            return i;
    }
    return -1;
}

// The index of the first "$'" in text from from on, or -1. (Looked for by
// hand, in place: this runs for each word of a long file, and a search for
// a string costs more than the short word it looks at.)
qsizetype ansiQuoteStart(const QString& text, qsizetype from = 0)
{
    const QChar* const characters = text.constData();
    for (qsizetype at = from; at + 1 < text.size(); ++at) {
        if (characters[at] == QLatin1Char('$') && characters[at + 1] == QLatin1Char('\''))
            return at;
    }
    return -1;
}

qsizetype substitutionEnd(const QString& text, qsizetype from);
qsizetype doubleQuoteEnd(const QString& text, qsizetype from);

// The index of the character that closes the bracket at text[from] ("{" of
// "${...}", "[" of "$[...]", "(" of "((...))" or "$((...))"), or the text's
// size where the text ends first. As bash reads it: a backslash quotes the
// next character; a string in quotes, $'...', backticks and a nested
// expansion close nothing (so "${x:-"}"}" ends at its last "}"); a "(" or
// "[" opens one more level, a "{" only after "$".
qsizetype bracketEnd(const QString& text, qsizetype from);

// The index of the last character of the expansion at text[at] ("$'...'"
// outside double quotes, "${...}", "$[...]", "$((...))", "$(...)"), at
// itself where none begins there, or -1 where the text ends first.
qsizetype dollarEnd(const QString& text, qsizetype at, bool inDoubleQuotes)
{
    const QChar next = at + 1 < text.size() ? text.at(at + 1) : QChar();
    if (next == QLatin1Char('\'') && !inDoubleQuotes)
        return ansiQuoteEnd(text, at + 2);
    if (next == QLatin1Char('(') && text.mid(at + 2, 1) != QLatin1String("("))
        return substitutionEnd(text, at + 2);
    if (next == QLatin1Char('(') || next == QLatin1Char('{') || next == QLatin1Char('[')) {
        const qsizetype end = bracketEnd(text, at + 1);
        return end >= text.size() ? -1 : end;
    }
    return at;
}

// The index of the '"' that ends a string in double quotes whose text
// begins at text[from], or -1 where the text ends first.
qsizetype doubleQuoteEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            return i;
        if (c == QLatin1Char('\\'))
            ++i;
        else if (c == QLatin1Char('`'))
            i = backtickEnd(text, i + 1);
        else if (c == QLatin1Char('$'))
            i = dollarEnd(text, i, true);
        if (i < 0)
            return -1;
    }
    return -1;
}

// The index of the last character of the string in quotes, $'...',
// backticks or expansion that begins at text[at] (outside double quotes),
// at itself where none begins there, or -1 where the text ends first.
qsizetype quotedEnd(const QString& text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c == QLatin1Char('\''))
        return text.indexOf(QLatin1Char('\''), at + 1);
    if (c == QLatin1Char('"'))
        return doubleQuoteEnd(text, at + 1);
    if (c == QLatin1Char('`'))
        return backtickEnd(text, at + 1);
    if (c == QLatin1Char('$'))
        return dollarEnd(text, at, false);
    return at;
}

qsizetype bracketEnd(const QString& text, qsizetype from)
{
    const QChar open = text.at(from);
    const QChar close = open == QLatin1Char('(') ? QLatin1Char(')')
        : open == QLatin1Char('[')               ? QLatin1Char(']')
                                                 : QLatin1Char('}');
    int level = 1;
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        qsizetype end = i;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == close) {
            if (--level == 0)
                return i;
            continue;
        }
        if (c == open && open != QLatin1Char('{'))
            ++level;
        else
            end = quotedEnd(text, i);
        if (end < 0)
            return text.size();
        i = end;
    }
    return text.size();
}

// The index of the ")" that closes a command substitution whose text begins
// at text[from] (after its "$("), or -1 where the text ends first. A ")" in
// quotes, in a comment, in a nested expansion, as a case item's pattern or
// in a here-document's text closes nothing.
qsizetype substitutionEnd(const QString& text, qsizetype from)
{
    static const QStringList commandBefore = { QStringLiteral("then"), QStringLiteral("do"), QStringLiteral("else"),
        QStringLiteral("elif"), QStringLiteral("if"), QStringLiteral("while"), QStringLiteral("until"),
        QStringLiteral("!"), QStringLiteral("{"), QStringLiteral("time") };
    // "(" an open parenthesis, "c" a case whose items are being read.
    QString open;
    QList<HereDocument> documents;
    QString word;
    bool inWord = false;
    bool commandStart = true;
    bool wordStartsCommand = false;
    const auto endWord = [&] {
        if (!inWord)
            return;
        inWord = false;
        if (wordStartsCommand && word == QLatin1String("case")) {
            open += QLatin1Char('c');
            commandStart = false;
        } else if (wordStartsCommand && word == QLatin1String("esac") && open.endsWith(QLatin1Char('c'))) {
            open.chop(1);
            commandStart = false;
        } else {
            commandStart = (wordStartsCommand && commandBefore.contains(word))
                || (word == QLatin1String("in") && open.endsWith(QLatin1Char('c')));
        }
        word.clear();
    };
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            endWord();
            continue;
        }
        if (c == QLatin1Char('\n')) {
            endWord();
            commandStart = true;
            // The text of the here-documents begun on the line.
            qsizetype position = i + 1;
            for (const HereDocument& document : std::as_const(documents)) {
                for (;;) {
                    const qsizetype end = text.indexOf(QLatin1Char('\n'), position);
                    QStringView body = QStringView(text).mid(position, end < 0 ? -1 : end - position);
                    while (document.tabs && body.startsWith(QLatin1Char('\t')))
                        body = body.mid(1);
                    if (end < 0)
                        return -1;
                    position = end + 1;
                    if (body == document.delimiter)
                        break;
                }
            }
            documents.clear();
            i = position - 1;
            continue;
        }
        if (c == QLatin1Char('#') && !inWord) {
            i = text.indexOf(QLatin1Char('\n'), i) - 1;
            if (i < 0)
                return -1;
            continue;
        }
        if (c == QLatin1Char(';') || c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('(')
            || c == QLatin1Char(')')) {
            endWord();
            commandStart = true;
            if (c == QLatin1Char('('))
                open += c;
            else if (c == QLatin1Char(')') && open.endsWith(QLatin1Char('(')))
                open.chop(1);
            else if (c == QLatin1Char(')') && !open.endsWith(QLatin1Char('c')))
                return i;
            continue;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            endWord();
            if (text.mid(i, 2) != QLatin1String("<<") || text.mid(i, 3) == QLatin1String("<<<"))
                continue;
            HereDocument document;
            i += 2;
            if (i < text.size() && text.at(i) == QLatin1Char('-')) {
                document.tabs = true;
                ++i;
            }
            while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
                ++i;
            while (i < text.size() && !QStringLiteral(" \t\n;&|<>()").contains(text.at(i))) {
                if (!QStringLiteral("'\"\\").contains(text.at(i)))
                    document.delimiter += text.at(i);
                ++i;
            }
            --i;
            documents.append(document);
            continue;
        }
        if (!inWord) {
            inWord = true;
            wordStartsCommand = commandStart;
        }
        word += c;
        if (c == QLatin1Char('\\')) {
            ++i;
        } else {
            i = quotedEnd(text, i);
            if (i < 0)
                return -1;
        }
    }
    return -1;
}

// A subscript that is not a plain number (nor "@" or "*"): bash evaluates
// it as arithmetic, a plain name too (its value, as arithmetic in turn),
// where the array is indexed. (An associative array's key is text; the
// reader does not tell the two apart.)
bool subscriptIsArithmetic(const QString& subscript)
{
    static const QRegularExpression plain(QStringLiteral("^([0-9]+|[@*])$"));
    return !subscript.isEmpty() && !plain.match(subscript).hasMatch();
}

// Whether bash may refuse arithmetic text as a syntax error: the reader
// takes it as valid only where operands and operators alternate (no blank
// between two operands, no operator at its end), each number is one bash
// reads in its base (no ".", no "8" after a leading "0"), an assignment
// has a name on its left and the parentheses close. An expansion ($'...'
// too), and what no reading can know, counts as a number; a quote but '"',
// a "?" (":" with it) and a backslash count as an error. So do what bash
// refuses as it evaluates: a division or its rest ("/", "%", "/=", "%=")
// by anything but a number other than 0 written there (a name, an
// expansion or "(...)" may give 0; after "/=" that number stands alone),
// and an exponent given a "-". Bash stops reading the file at such an
// error in a subscript.
bool arithmeticMayStop(const QString& given)
{
    static const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]*|0[0-7]+|0[xX][0-9A-Fa-f]+)$"));
    static const QString operators[] = { QStringLiteral("<<="), QStringLiteral(">>="), QStringLiteral("**"),
        QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("=="),
        QStringLiteral("!="), QStringLiteral("&&"), QStringLiteral("||"), QStringLiteral("+="), QStringLiteral("-="),
        QStringLiteral("*="), QStringLiteral("/="), QStringLiteral("%="), QStringLiteral("&="), QStringLiteral("^="),
        QStringLiteral("|="), QStringLiteral("++"), QStringLiteral("--"), QStringLiteral("+"), QStringLiteral("-"),
        QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("%"), QStringLiteral("<"), QStringLiteral(">"),
        QStringLiteral("&"), QStringLiteral("^"), QStringLiteral("|"), QStringLiteral("="), QStringLiteral(",") };
    const QString text = QString(given).remove(QStringLiteral("\\\n"));
    int depth = 0;
    // An operand comes next; the last operand was a name.
    bool operand = true;
    bool named = false;
    // The operand next (or the last one) divides: 1 after "/" or "%", 2
    // after "/=" or "%="; the operand next is an exponent.
    int divisor = 0;
    int divided = 0;
    bool exponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('"'))
            continue;
        if (!operand) {
            if (c == QLatin1Char(')')) {
                if (--depth < 0)
                    return true;
                named = false;
                continue;
            }
            const QString* found = std::find_if(std::cbegin(operators), std::cend(operators),
                [&text, i](const QString& op) { return QStringView(text).mid(i).startsWith(op); });
            if (found == std::cend(operators))
                return true;
            // (The number that divides is raised to a power first, and what
            // "/=" divides by is all that follows it.)
            if ((divided == 1 && *found == QLatin1String("**")) || (divided == 2 && *found != QLatin1String(",")))
                return true;
            divided = 0;
            divisor = *found == QLatin1String("/") || *found == QLatin1String("%") ? 1
                : *found == QLatin1String("/=") || *found == QLatin1String("%=")   ? 2
                                                                                   : 0;
            exponent = *found == QLatin1String("**");
            i += found->size() - 1;
            // "n++" and "n--" leave an operand before what follows.
            if (*found == QLatin1String("++") || *found == QLatin1String("--")) {
                if (!named)
                    return true;
                continue;
            }
            if (found->endsWith(QLatin1Char('=')) && found->size() <= 3 && *found != QLatin1String("==")
                && *found != QLatin1String("!=") && *found != QLatin1String("<=") && *found != QLatin1String(">=")
                && !named)
                return true;
            operand = true;
            continue;
        }
        if (c == QLatin1Char('(')) {
            if (divisor != 0)
                return true;
            ++depth;
            continue;
        }
        if ((exponent && c == QLatin1Char('-')) || (divisor != 0 && (c == QLatin1Char('!') || c == QLatin1Char('~'))))
            return true;
        if (QStringLiteral("+-!~").contains(c))
            continue;
        if (divisor != 0 && !c.isDigit())
            return true;
        named = false;
        operand = false;
        exponent = false;
        if (c == QLatin1Char('$')) {
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (next == QLatin1Char('\''))
                i = ansiQuoteEnd(text, i + 2);
            else if (next == QLatin1Char('{') || next == QLatin1Char('[')
                || (next == QLatin1Char('(') && text.mid(i + 2, 1) == QLatin1String("(")))
                i = bracketEnd(text, i + 1);
            else if (next == QLatin1Char('('))
                i = substitutionEnd(text, i + 2);
            else if (isNameCharacter(next, true))
                for (++i; i + 1 < text.size() && isNameCharacter(text.at(i + 1), false);)
                    ++i;
            else if (!next.isNull() && QStringLiteral("0123456789?#@*!$-").contains(next))
                ++i;
            else
                return true;
            if (i < 0 || i >= text.size())
                return true;
        } else if (c == QLatin1Char('`')) {
            i = backtickEnd(text, i + 1);
            if (i < 0)
                return true;
        } else if (c == unknown || c == QLatin1Char('?')) {
            if (i + 1 < text.size() && QStringLiteral("0123456789?#@*!$-").contains(text.at(i + 1)))
                ++i;
        } else if (isNameCharacter(c, true)) {
            while (i + 1 < text.size() && isNameCharacter(text.at(i + 1), false))
                ++i;
            named = true;
            // An element's subscript is arithmetic in turn.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                const qsizetype close = bracketEnd(text, i + 1);
                if (close >= text.size() || arithmeticMayStop(text.mid(i + 2, close - i - 2)))
                    return true;
                i = close;
            }
        } else if (c.isDigit()) {
            qsizetype end = i;
            while (end + 1 < text.size()
                && (isNameCharacter(text.at(end + 1), false) || text.at(end + 1) == QLatin1Char('#')
                    || text.at(end + 1) == QLatin1Char('@')))
                ++end;
            const QString literal = text.mid(i, end - i + 1);
            if (!number.match(literal).hasMatch())
                return true;
            static const QRegularExpression zero(QStringLiteral("^(0[xX])?0*$"));
            if (divisor != 0 && zero.match(literal).hasMatch())
                return true;
            divided = divisor;
            divisor = 0;
            i = end;
        } else {
            return true;
        }
    }
    return operand || depth != 0;
}

// Adds a subscript bash evaluates as arithmetic, marked with a "{", and a
// "[" where it may stop there (arithmeticMayStop of whole: the subscript up
// to its own "]", where an expansion in it holds one), also at a number
// with a leading "0" (base 8) that holds an "8" or a "9".
void addSubscript(const QString& subscript, QStringList& arithmetic, const QString& whole = QString())
{
    static const QRegularExpression octal(QStringLiteral("^0[0-9]*[89]"));
    if (subscriptIsArithmetic(subscript))
        arithmetic << QLatin1Char('{') + subscript;
    else if (!octal.match(subscript).hasMatch())
        return;
    if (arithmeticMayStop(whole.isNull() ? subscript : whole))
        arithmetic << QStringLiteral("[");
}

// The arithmetic bash evaluates in the expansion "${...}" from text[from]
// (its "$") to text[end] (its "}") without "$(( ))": a subscript that is
// not a plain number or name ("${a[n=1]}"), an offset or a length
// ("${x:n=1}", "${x:0:n}"); and the name whose value bash reads as a
// name with a subscript ("${!x}") or as a prompt ("${x@P}", which may
// hold "$(( ))"), which counts as arithmetic of that name.
void hiddenArithmetic(const QString& text, qsizetype from, qsizetype end, QStringList& arithmetic)
{
    static const QRegularExpression head(
        QStringLiteral("^\\$\\{([#!]?)([A-Za-z_][A-Za-z0-9_]*|[0-9]+|[@*#?$!-])(\\[([^\\]]*)\\])?"));
    const QString expansion = text.mid(from, end - from + 1);
    const QRegularExpressionMatch match = head.match(expansion);
    if (!match.hasMatch())
        return;
    const QString rest = expansion.mid(match.capturedEnd(), expansion.size() - 1 - match.capturedEnd());
    const QString subscript = match.captured(4);
    QString whole;
    if (subscript.contains(QLatin1Char('$'))) {
        const qsizetype open = match.capturedStart(3);
        whole = expansion.mid(open + 1, bracketEnd(expansion, open) - open - 1);
    }
    addSubscript(subscript, arithmetic, whole);
    // (With a "!" too: the name's value may be an element whose subscript
    // bash refuses.)
    if (match.captured(1) == QLatin1String("!") && rest != QLatin1String("*") && rest != QLatin1String("@")
        && subscript != QLatin1String("@") && subscript != QLatin1String("*"))
        arithmetic << QLatin1Char('{') + match.captured(2) + QLatin1Char('@') << QLatin1Char('!') + match.captured(2);
    else if (match.captured(1).isEmpty() && rest.startsWith(QLatin1Char(':')) && rest.size() > 1
        && !QStringLiteral("-=+?").contains(rest.at(1)))
        arithmetic << QLatin1Char('{') + rest.mid(1);
    else if (rest.startsWith(QLatin1String("@P")))
        arithmetic << QLatin1Char('{') + match.captured(2) + QLatin1Char('@');
}

void nestedArithmetic(const QString& text, qsizetype from, qsizetype end, QStringList& arithmetic);

// The arithmetic the expansions from text[from] to before text[end]
// evaluate, each "$((...))" and "$[...]" and what is in each "${...}"; what
// a "$(...)" holds runs in a subshell. One walk for two places: in a
// here-document's text (outer), a backslash quotes the character after it,
// an arithmetic expansion goes as it is and a "${...}" is read whole by
// nestedArithmetic; inside a "${...}", what is found is marked with a "{"
// (ShellWord::arithmetic) and the walk goes on into a nested "${...}" after
// taking what hiddenArithmetic finds there.
void walkArithmetic(const QString& text, qsizetype from, qsizetype end, bool outer, QStringList& arithmetic)
{
    const QString mark = outer ? QString() : QStringLiteral("{");
    for (qsizetype p = from; p < end; ++p) {
        if (outer && text.at(p) == QLatin1Char('\\')) {
            ++p;
            continue;
        }
        if (text.at(p) != QLatin1Char('$'))
            continue;
        const QString next = text.mid(p + 1, 2);
        if (next.startsWith(QLatin1Char('{'))) {
            const qsizetype close = bracketEnd(text, p + 1);
            if (outer) {
                nestedArithmetic(text, p, close, arithmetic);
                p = close;
            } else {
                hiddenArithmetic(text, p, close, arithmetic);
            }
        } else if (next == QLatin1String("((") || next.startsWith(QLatin1Char('['))) {
            const qsizetype close = bracketEnd(text, p + 1);
            arithmetic << mark + text.mid(p, close - p + 1);
            p = close;
        } else if (next.startsWith(QLatin1Char('('))) {
            p = substitutionEnd(text, p + 2);
            if (p < 0)
                return;
        }
    }
}

// The arithmetic inside the expansion "${...}" from text[from] (its "$") to
// text[end] (its "}"): what hiddenArithmetic finds there, and the arithmetic
// expansions ("$((...))", "$[...]") in the word of an operator
// ("${y:-$((n=1))}", "${y/x/$((n=1))}"), in an offset, in a nested
// "${...}". Where bash expands the word, they are evaluated.
void nestedArithmetic(const QString& text, qsizetype from, qsizetype end, QStringList& arithmetic)
{
    hiddenArithmetic(text, from, end, arithmetic);
    walkArithmetic(text, from + 2, end, false, arithmetic);
}

// Appends the expansion at text[i] ("$...") to the word; i ends on its last
// character, or on the text's size where the text ends first.
void readExpansion(const QString& text, qsizetype& i, ShellWord& word)
{
    const qsizetype start = i;
    const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
    if (next == QLatin1Char('(') || next == QLatin1Char('{') || next == QLatin1Char('[')) {
        const QChar open = next;
        const bool commandSubstitution = open == QLatin1Char('(') && text.mid(i + 2, 1) != QLatin1String("(");
        if (commandSubstitution) {
            const qsizetype end = substitutionEnd(text, i + 2);
            i = end < 0 ? text.size() : end;
        } else {
            i = bracketEnd(text, i + 1);
        }
        word.multiLine = word.multiLine || text.mid(start, i - start).contains(QLatin1Char('\n'));
        // "${NAME?}" ends the shell also inside another expansion or in
        // arithmetic; in a command substitution it ends only the subshell.
        const QString expansion = text.mid(start, i - start + 1);
        if (!commandSubstitution && failsWhereUnset().match(expansion).hasMatch())
            word.endsShellWhereUnset = true;
        // "$((...))" and "$[...]": arithmetic; in "${...}", what it holds.
        if (!commandSubstitution && open != QLatin1Char('{'))
            word.arithmetic << expansion;
        if (open == QLatin1Char('{'))
            nestedArithmetic(text, start, i, word.arithmetic);
        if (open != QLatin1Char('{')) {
            word.substitution = true;
            word.value += unknown;
        } else {
            word.value += expansion;
        }
        word.raw += text.mid(start, i - start + 1);
        return;
    }
    if (isNameCharacter(next, true)) {
        qsizetype end = i + 1;
        while (end < text.size() && isNameCharacter(text.at(end), false))
            ++end;
        word.raw += text.mid(start, end - start);
        word.value += QStringLiteral("${") + text.mid(start + 1, end - start - 1) + QLatin1Char('}');
        i = end - 1;
        return;
    }
    word.raw += QLatin1Char('$');
    word.value += unknown;
}

// The arithmetic that the expansions in the text of a here-document
// whose word is not quoted evaluate, as ShellWord::arithmetic holds it.
QStringList documentArithmetic(const QString& text)
{
    QStringList arithmetic;
    walkArithmetic(text, 0, text.size(), true, arithmetic);
    return arithmetic;
}

QString ansiQuotesRead(const QString& given);
QString ansiQuotesSpell(const QString& raw);

ShellLine lexShellLine(const QString& text)
{
    ShellLine line;
    QList<ShellWord> command;
    ShellWord word;
    bool inWord = false;
    // "(" not yet closed: a subshell, an array or a function body that goes
    // on over the next lines.
    int parentheses = 0;
    // The last operator was "&&", "||" or "|" and no word followed it.
    bool continues = false;
    // No word or redirection since the text's start, the last operator or
    // the last line's end: an operator here is a syntax error (outside
    // parentheses, where "for ((;;))" has its own grammar).
    bool commandStart = true;
    const auto operatorHere = [&] {
        if (commandStart && parentheses == 0)
            line.syntaxError = true;
        commandStart = true;
    };
    // The word after a redirection names its file: it is no word of the
    // command.
    bool redirectionTarget = false;
    // The target is a here-string's word.
    bool hereString = false;
    // A "[[" that no "]]" has closed yet.
    bool condition = false;
    const auto endWord = [&] {
        if (inWord && (word.raw == QLatin1String("[[") || word.raw == QLatin1String("]]")))
            condition = word.raw == QLatin1String("[[");
        line.endsShellWhereUnset = line.endsShellWhereUnset || word.endsShellWhereUnset;
        if (word.endsShellWhereUnset)
            line.endingCommands.append(line.commands.size());
        line.multiLineSubstitution = line.multiLineSubstitution || word.multiLine;
        // A word that names an element ("a[n=1]=x", "unset 'a[n=1]'",
        // "[[ -v a[n=1] ]]") evaluates its subscript as arithmetic.
        static const QRegularExpression element(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\[([^\\]]*)\\](\\+?=|$)"));
        // A name given to "-v" of test or "[[" that an expansion or $'...'
        // gives may be such an element too: what it evaluates may take PATH
        // back.
        if (inWord && !redirectionTarget && command.size() >= 2 && command.last().raw == QLatin1String("-v")) {
            static const QStringList testing = { QStringLiteral("test"), QStringLiteral("["), QStringLiteral("[[") };
            // (A name only $'...' quotes is read as bash decodes it, as
            // the same text in single quotes.)
            const auto hides = [](QChar c) {
                return c == unknown || c == QLatin1Char('$') || c == QLatin1Char('`') || c == QLatin1Char('?');
            };
            const QString spelled = ansiQuotesSpell(word.raw);
            if (testing.contains(command.first().value)
                && (spelled.isNull() ? std::any_of(word.value.cbegin(), word.value.cend(), hides)
                                     : std::any_of(spelled.cbegin(), spelled.cend(), hides)))
                word.arithmetic << QStringLiteral("{PATH=0");
        }
        // Bash reads "a[x y]=1" as one word, and a $'...' in an element's
        // subscript as written: the reader takes both as arithmetic that may
        // stop it.
        static const QRegularExpression openElement(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\[[^\\]]*$"));
        // A "[" that only a $'...' spells names an element all the same
        // ("test -v $'a\\x5b1+]'").
        if (inWord && !redirectionTarget && !word.value.contains(QLatin1Char('[')) && ansiQuoteStart(word.raw) >= 0) {
            const QRegularExpressionMatch spelled = element.match(ansiQuotesRead(word.raw));
            if (spelled.hasMatch())
                addSubscript(spelled.captured(1), word.arithmetic);
        }
        static const QRegularExpression nestedElement(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\[[^\\]]*\\["));
        if (inWord && !redirectionTarget
            && (word.value.contains(QLatin1Char('[')) || word.raw.contains(QLatin1Char('[')))) {
            const QRegularExpressionMatch match = element.match(word.value);
            const QRegularExpressionMatch written
                = word.raw.contains(QLatin1String("$'")) ? element.match(word.raw) : QRegularExpressionMatch();
            if (written.hasMatch() && written.captured(1).contains(QLatin1String("$'"))) {
                // (What comes before it is evaluated first.)
                const QString before = written.captured(1).section(QLatin1String("$'"), 0, 0);
                if (!before.isEmpty())
                    word.arithmetic << QLatin1Char('{') + before;
                word.arithmetic << QStringLiteral("[");
            } else if (match.hasMatch()) {
                addSubscript(match.captured(1), word.arithmetic);
            } else if (nestedElement.match(word.value).hasMatch()) {
                // An element in a subscript ("a[b[i]]=x") is evaluated in
                // turn: the reader takes it as arithmetic that may assign
                // anything, and, nested a thousand deep or more (bash gives
                // up at 1024), as one that stops it.
                word.arithmetic << QStringLiteral("{PATH=0");
                if (word.value.count(QLatin1Char('[')) >= 1000)
                    word.arithmetic << QStringLiteral("[");
            } else if (command.isEmpty() && word.raw.contains(QLatin1Char('['))
                && openElement.match(word.raw).hasMatch()) {
                word.arithmetic << QStringLiteral("[");
            }
        }
        for (const QString& arithmetic : std::as_const(word.arithmetic))
            line.arithmetic.append({ line.commands.size(), arithmetic });
        if (inWord && redirectionTarget && hereString)
            line.hereStrings.append({ line.commands.size(), word });
        if (inWord && !redirectionTarget)
            command.append(word);
        redirectionTarget = redirectionTarget && !inWord;
        word = ShellWord();
        inWord = false;
    };
    const auto endCommand = [&](const QString& ending = QString()) {
        endWord();
        if (!command.isEmpty()) {
            line.commands.append(command);
            line.operators.append(ending);
            line.subshells.append(parentheses > 0 || ending == QLatin1String(")"));
        }
        command.clear();
    };
    // A command whose one word marks an operator (ShellLine::commands).
    const auto markCommand = [&line](const QString& mark) {
        ShellWord word;
        word.raw = mark;
        line.commands.append({ word });
        line.operators.append(QString());
        line.subshells.append(false);
    };
    // Inside "NAME=(" or "NAME+=(": the elements of an array, words of the
    // assignment and no commands, up to the ")"; gap is a blank (or the
    // "(") just before, where a "#" begins a comment.
    bool array = false;
    bool gap = false;
    static const QRegularExpression arrayAssignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\+?=$"));
    // A carriage return is part of a word, as bash reads it.
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash before the line's end joins the two lines.
        if (c == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (array) {
            if (blank(c) || c == QLatin1Char('\n')) {
                if (!gap) {
                    word.raw += QLatin1Char(' ');
                    word.value += QLatin1Char(' ');
                }
                gap = true;
                continue;
            }
            if (c == QLatin1Char(')')) {
                word.raw += c;
                word.value += c;
                array = false;
                continue;
            }
            if (c == QLatin1Char('#') && gap) {
                const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
                if (end < 0)
                    break;
                i = end - 1;
                continue;
            }
            // An operator or a redirection among the elements is a syntax
            // error.
            if (QStringLiteral(";&|<>(").contains(c))
                line.syntaxError = true;
            // "[SUBSCRIPT]=VALUE": the subscript of an element is arithmetic.
            if (c == QLatin1Char('[') && gap) {
                const qsizetype close = text.indexOf(QLatin1Char(']'), i);
                const QString subscript = text.mid(i + 1, close - i - 1);
                if (close > i
                    && (text.mid(close + 1, 1) == QLatin1String("=") || text.mid(close + 1, 2) == QLatin1String("+=")))
                    addSubscript(subscript, word.arithmetic);
            }
            gap = false;
        } else if (c == QLatin1Char('(') && inWord && arrayAssignment.match(word.raw).hasMatch()) {
            word.raw += c;
            word.value += c;
            array = true;
            gap = true;
            continue;
        }
        if (blank(c) || c == QLatin1Char('\n')) {
            endWord();
            if (c == QLatin1Char('\n')) {
                commandStart = true;
                redirectionTarget = false;
                line.multiLineCondition = line.multiLineCondition || condition;
            }
            continue;
        }
        // A comment runs to the line's end.
        if (c == QLatin1Char('#') && !inWord) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                break;
            i = end - 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            endCommand();
            redirectionTarget = false;
            continues = false;
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            if (next == QLatin1Char(';') || next == QLatin1Char('&')) {
                // ";;", ";&" or ";;&": the end of a case item.
                i += next == QLatin1Char(';') && text.mid(i + 2, 1) == QLatin1String("&") ? 2 : 1;
                if (parentheses == 0)
                    markCommand(QStringLiteral(";;"));
                commandStart = true;
            } else {
                operatorHere();
            }
            continue;
        }
        // "((...))": arithmetic, where "<<" shifts.
        if (c == QLatin1Char('(') && !inWord && text.mid(i, 2) == QLatin1String("((")) {
            const qsizetype end = bracketEnd(text, i);
            if (end >= text.size()) {
                line.open = true;
                break;
            }
            if (text.at(end - 1) == QLatin1Char(')')) {
                inWord = true;
                continues = false;
                commandStart = false;
                line.complex = true;
                word.raw += text.mid(i, end - i + 1);
                word.value += unknown;
                word.arithmetic << text.mid(i, end - i + 1);
                i = end;
                continue;
            }
        }
        if (c == QLatin1Char('&') && text.mid(i + 1, 1) == QLatin1String(">")) {
            // "&>" and "&>>" redirect both outputs.
            endWord();
            continues = false;
            commandStart = false;
            line.complex = true;
            i += text.mid(i + 2, 1) == QLatin1String(">") ? 2 : 1;
            redirectionTarget = true;
            continue;
        }
        if (c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('(') || c == QLatin1Char(')')) {
            const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
            const QString ending = (c == QLatin1Char('|') && (next == QLatin1Char('|') || next == QLatin1Char('&')))
                    || (c == QLatin1Char('&') && next == QLatin1Char('&'))
                ? QString(c) + next
                : QString(c);
            if (c == QLatin1Char('|') || (c == QLatin1Char('&') && next == QLatin1Char('&'))) {
                // "&&", "||", "|&" or "|".
                if (next == QLatin1Char('&') || (c == QLatin1Char('|') && next == QLatin1Char('|')))
                    ++i;
                continues = true;
            } else {
                continues = false;
            }
            endWord();
            redirectionTarget = false;
            if (c == QLatin1Char('&') || c == QLatin1Char('|'))
                operatorHere();
            else
                commandStart = c == QLatin1Char('(');
            // A ")" that closes no "(" of the text: a case item's pattern,
            // else a syntax error.
            const bool unmatched = c == QLatin1Char(')') && parentheses == 0;
            if (c == QLatin1Char('('))
                ++parentheses;
            else if (c == QLatin1Char(')'))
                parentheses = std::max(0, parentheses - 1);
            // "NAME ()" where a command begins (also after "then", "do",
            // "else" and their kind on the line) defines a function.
            static const QStringList beginning = { QStringLiteral("if"), QStringLiteral("then"), QStringLiteral("else"),
                QStringLiteral("elif"), QStringLiteral("while"), QStringLiteral("until"), QStringLiteral("do"),
                QStringLiteral("{"), QStringLiteral("!") };
            if (c == QLatin1Char('(') && !command.isEmpty()
                && std::all_of(command.cbegin(), command.cend() - 1,
                    [](const ShellWord& before) { return beginning.contains(before.raw); })) {
                qsizetype next = i + 1;
                while (next < text.size() && blank(text.at(next)))
                    ++next;
                if (next < text.size() && text.at(next) == QLatin1Char(')')) {
                    line.functions << command.last().raw;
                    line.functionCommands << line.commands.size();
                }
            }
            endCommand(ending);
            if (unmatched)
                markCommand(QStringLiteral(")"));
            line.complex = true;
            continue;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // A number or "{NAME}" just before it names the descriptor.
            static const QRegularExpression descriptor(QStringLiteral("^([0-9]+|\\{.*\\})$"));
            // (Another input than a here-string, "<", "<&", "<>" or a
            // here-document to descriptor 0, stands among the here-strings
            // as "<": the last input given is what the command reads.)
            const bool input = c == QLatin1Char('<') && text.mid(i, 3) != QLatin1String("<<<")
                && text.mid(i + 1, 1) != QLatin1String("(")
                && (!inWord || word.raw == QLatin1String("0") || !descriptor.match(word.raw).hasMatch());
            if (inWord && descriptor.match(word.raw).hasMatch()) {
                if (word.raw.startsWith(QLatin1Char('{'))) {
                    // "{a[n=1]}" names an element: its subscript is arithmetic.
                    const QString named = word.raw.mid(1, word.raw.size() - 2);
                    line.descriptorNames.append({ line.commands.size(), named.section(QLatin1Char('['), 0, 0) });
                    const QString subscript = named.section(QLatin1Char('['), 1).chopped(named.contains(QLatin1Char('[')) ? 1 : 0);
                    QStringList arithmetic;
                    addSubscript(subscript, arithmetic);
                    for (const QString& found : std::as_const(arithmetic))
                        line.arithmetic.append({ line.commands.size(), found });
                }
                word = ShellWord();
                inWord = false;
            }
            endWord();
            if (input) {
                // ("< /dev/null" is kept as its value: what it gives is known.)
                static const QRegularExpression devNull(QStringLiteral("< ?/dev/null(?=[ \t\n;&|<>()]|$)"));
                ShellWord other;
                other.raw = QStringLiteral("<");
                if (devNull.match(text, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                        .hasMatch())
                    other.value = QStringLiteral("/dev/null");
                line.hereStrings.append({ line.commands.size(), other });
            }
            continues = false;
            commandStart = false;
            line.complex = true;
            if (c == QLatin1Char('<') && text.mid(i, 2) == QLatin1String("<<")
                && text.mid(i, 3) != QLatin1String("<<<")) {
                i += 2;
                bool tabs = false;
                if (i < text.size() && text.at(i) == QLatin1Char('-')) {
                    tabs = true;
                    ++i;
                }
                while (i < text.size() && blank(text.at(i)))
                    ++i;
                HereDocument document;
                document.tabs = tabs;
                while (i < text.size() && !blank(text.at(i)) && !QStringLiteral(";&|<>()\n").contains(text.at(i))) {
                    if (text.at(i) != QLatin1Char('\'') && text.at(i) != QLatin1Char('"')
                        && text.at(i) != QLatin1Char('\\'))
                        document.delimiter += text.at(i);
                    else
                        document.quoted = true;
                    ++i;
                }
                --i;
                line.hereDocuments.append(document);
            } else if (!(i + 1 < text.size() && text.at(i + 1) == QLatin1Char('('))) {
                // ">", ">>", ">&", ">|", "<", "<&", "<>", "<<<": the next word
                // names a file or a descriptor; "<(" and ">(" are
                // substitutions.
                const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
                hereString = text.mid(i, 3) == QLatin1String("<<<");
                if (next == QLatin1Char('>') || next == QLatin1Char('&') || next == QLatin1Char('|')
                    || (c == QLatin1Char('<') && next == QLatin1Char('<')))
                    i += hereString ? 2 : 1;
                redirectionTarget = true;
            }
            continue;
        }
        inWord = true;
        continues = false;
        commandStart = false;
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size()) {
                line.open = true;
                break;
            }
            word.raw += text.mid(i, 2);
            word.value += text.at(++i);
        } else if (c == QLatin1Char('\'')) {
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 1);
            if (close < 0) {
                line.open = true;
                break;
            }
            const QString inner = text.mid(i + 1, close - i - 1);
            word.raw += text.mid(i, close - i + 1);
            word.value += QString(inner).replace(QLatin1Char('$'), unknown);
            i = close;
        } else if (c == QLatin1Char('"')) {
            word.raw += c;
            bool closed = false;
            for (++i; i < text.size(); ++i) {
                const QChar d = text.at(i);
                if (d == QLatin1Char('"')) {
                    word.raw += d;
                    closed = true;
                    break;
                }
                if (d == QLatin1Char('\\') && i + 1 < text.size()) {
                    word.raw += text.mid(i, 2);
                    const QChar escaped = text.at(++i);
                    if (!QStringLiteral("$`\"\\\n").contains(escaped))
                        word.value += d;
                    word.value += escaped;
                } else if (d == QLatin1Char('$')) {
                    readExpansion(text, i, word);
                } else if (d == QLatin1Char('`')) {
                    const qsizetype end = backtickEnd(text, i + 1);
                    if (end < 0) {
                        i = text.size();
                        break;
                    }
                    word.substitution = true;
                    word.multiLine = word.multiLine || text.mid(i, end - i).contains(QLatin1Char('\n'));
                    word.raw += text.mid(i, end - i + 1);
                    word.value += unknown;
                    i = end;
                } else {
                    word.raw += d;
                    word.value += d;
                }
            }
            if (!closed) {
                line.open = true;
                break;
            }
        } else if (c == QLatin1Char('$') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\'')) {
            const qsizetype close = ansiQuoteEnd(text, i + 2);
            if (close < 0) {
                line.open = true;
                break;
            }
            word.raw += text.mid(i, close - i + 1);
            word.value += unknown;
            i = close;
        } else if (c == QLatin1Char('$')) {
            // A "$(" or "${" that this line does not close goes on.
            readExpansion(text, i, word);
            if (i >= text.size()) {
                line.open = true;
                break;
            }
        } else if (c == QLatin1Char('`')) {
            const qsizetype end = backtickEnd(text, i + 1);
            if (end < 0) {
                line.open = true;
                break;
            }
            word.substitution = true;
            word.multiLine = word.multiLine || text.mid(i, end - i).contains(QLatin1Char('\n'));
            word.raw += text.mid(i, end - i + 1);
            word.value += unknown;
            i = end;
        } else if (c == QLatin1Char('~')
            && (word.raw.isEmpty() || word.raw.endsWith(QLatin1Char('=')) || word.raw.endsWith(QLatin1Char(':')))
            && (i + 1 >= text.size() || text.at(i + 1) == QLatin1Char('/') || text.at(i + 1) == QLatin1Char(':')
                || blank(text.at(i + 1)) || text.at(i + 1) == QLatin1Char(';'))) {
            word.raw += c;
            word.value += QStringLiteral("${HOME}");
        } else {
            word.raw += c;
            word.value += c;
        }
    }
    endCommand();
    line.continues = parentheses > 0 || continues || array;
    return line;
}

// The parts of a value of PATH (split at the ":" outside "${...}").
// "${PATH:+:${PATH}}" (and its kind: "${PATH:+${PATH}:}", "${PATH:+:$PATH}")
// keeps the old PATH as "${PATH}" does: it is empty only where PATH is.
QStringList pathParts(const QString& given)
{
    QString value = given;
    if (value.contains(QLatin1String("${PATH:+"))) {
        for (const QString& old : { QStringLiteral("${PATH}"), QStringLiteral("$PATH") }) {
            value.replace(QStringLiteral("${PATH:+:") + old + QLatin1Char('}'), QStringLiteral(":${PATH}"));
            value.replace(QStringLiteral("${PATH:+") + old + QStringLiteral(":}"), QStringLiteral("${PATH}:"));
        }
    }
    QStringList parts;
    QString part;
    int level = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('$') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('{'))
            ++level;
        else if (c == QLatin1Char('}') && level > 0)
            --level;
        if (c == QLatin1Char(':') && level == 0) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// The line that ends the here-document whose text begins at lines[from],
// or -1 where the file ends first.
qsizetype hereDocumentEnd(const QStringList& lines, qsizetype from, const HereDocument& document)
{
    QString line;
    for (qsizetype index = from; index < lines.size(); ++index) {
        line += lines.at(index);
        if (!document.quoted) {
            qsizetype backslashes = 0;
            while (backslashes < line.size() && line.at(line.size() - 1 - backslashes) == QLatin1Char('\\'))
                ++backslashes;
            if (backslashes % 2 == 1) {
                line.chop(1);
                continue;
            }
        }
        qsizetype start = 0;
        while (document.tabs && start < line.size() && line.at(start) == QLatin1Char('\t'))
            ++start;
        if (QStringView(line).mid(start) == document.delimiter)
            return index;
        line.clear();
    }
    return -1;
}

// "PATH=..." or "PATH+=...": the value, else none.
std::optional<QString> pathAssignment(const ShellWord& word)
{
    for (const QLatin1String prefix : { QLatin1String("PATH="), QLatin1String("PATH+=") }) {
        if (word.raw.startsWith(prefix))
            return word.value.mid(prefix.size());
    }
    return std::nullopt;
}

} // namespace

namespace {

// Names the reader takes as bash's own: a function or alias of one of these
// names changes what the lines after it mean.
const QStringList& reliedNames()
{
    static const QStringList names = { "export", "unset", "readonly", "declare", "typeset", "local", "set", "return",
        "exit", "exec", "source", ".", "eval", "builtin", "command", "alias", "unalias", "enable", "trap", "shopt",
        "if", "then", "else", "elif", "fi", "case", "esac", "for", "select", "while", "until", "do", "done", "function",
        "{", "}", "!", "[[", "]]", "time", "coproc" };
    return names;
}

// "shopt -s -o" (or "-so") with errexit, nounset or noexec: as set does.
bool shoptSetsEndingOption(const QList<ShellWord>& words)
{
    bool setting = false;
    bool shellOption = false;
    bool ending = false;
    for (qsizetype w = 1; w < words.size(); ++w) {
        const QString& word = words.at(w).raw;
        if (word.startsWith(QLatin1Char('-'))) {
            setting = setting || word.contains(QLatin1Char('s'));
            shellOption = shellOption || word.contains(QLatin1Char('o'));
        }
        ending = ending || word == QLatin1String("errexit") || word == QLatin1String("nounset")
            || word == QLatin1String("noexec");
    }
    return setting && shellOption && ending;
}

// "set" with an option that may end the shell at a later line: errexit
// (-e), nounset (-u) or noexec (-n).
bool setsEndingOption(const QList<ShellWord>& words)
{
    for (qsizetype w = 1; w < words.size(); ++w) {
        const QString& word = words.at(w).raw;
        if (word == QLatin1String("--") || word == QLatin1String("-"))
            return false;
        if (word.startsWith(QLatin1Char('-')) && !word.startsWith(QLatin1String("--"))
            && (word.contains(QLatin1Char('e')) || word.contains(QLatin1Char('u')) || word.contains(QLatin1Char('n'))))
            return true;
        if (word == QLatin1String("errexit") || word == QLatin1String("nounset") || word == QLatin1String("noexec"))
            return true;
    }
    return false;
}

// Whether c may stand in a name (as the first character where first):
// ASCII letters, "_" and, after the first, ASCII digits.
bool isAsciiNameCharacter(QChar c, bool first)
{
    const char16_t u = c.unicode();
    return u == u'_' || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (!first && u >= u'0' && u <= u'9');
}

// The text after the first c (as text.section(c, 1) gives it, without
// splitting the whole text).
QString textAfterFirst(const QString& text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    return at < 0 ? QString() : text.mid(at + 1);
}

// "NAME=VALUE" or "NAME+=VALUE" as written. (Read by hand, not by a
// pattern: it is asked of each word of each command.)
bool isAssignmentWord(QStringView raw)
{
    qsizetype i = 0;
    while (i < raw.size() && isAsciiNameCharacter(raw.at(i), i == 0))
        ++i;
    if (i == 0)
        return false;
    if (i < raw.size() && raw.at(i) == QLatin1Char('+'))
        ++i;
    return i < raw.size() && raw.at(i) == QLatin1Char('=');
}

// A word that brace expansion may make several words of ("{a,b}",
// "{1..3}"): taken as one that holds an expansion (as a name, it may be any
// name; as a command word, any command).
bool braceExpands(const QString& raw)
{
    static const QRegularExpression expression(QStringLiteral("[{][^{}]*(,|[.][.])[^{}]*[}]"));
    return raw.contains(QLatin1Char('{')) && expression.match(raw).hasMatch();
}

enum class IntegerDeclaration { none, mixed, only, removed };

// Whether "declare", "typeset" or "local" at words[command] gives the
// integer attribute (an option holding "i"): only where its options give
// nothing else but -g and -x, mixed where they do. One that takes it away
// ("+i", with nothing else but -g and -x) is "removed".
IntegerDeclaration integerDeclarationOf(const QList<ShellWord>& words, qsizetype command)
{
    static const QRegularExpression others(QStringLiteral("^-.*[^gix]"));
    static const QRegularExpression removing(QStringLiteral("^[+]i+$"));
    bool integer = false;
    bool removed = false;
    bool only = true;
    for (qsizetype w = command + 1; w < words.size(); ++w) {
        const QString& word = words.at(w).raw;
        if (!word.startsWith(QLatin1Char('-')) && !word.startsWith(QLatin1Char('+')))
            break;
        integer = integer || (word.startsWith(QLatin1Char('-')) && word.contains(QLatin1Char('i')));
        removed = removed || removing.match(word).hasMatch();
        only = only && (!word.startsWith(QLatin1Char('+')) || removing.match(word).hasMatch())
            && !others.match(word).hasMatch();
    }
    if (removed && !integer)
        return only ? IntegerDeclaration::removed : IntegerDeclaration::none;
    if (!integer)
        return IntegerDeclaration::none;
    return only ? IntegerDeclaration::only : IntegerDeclaration::mixed;
}

// Whether "declare" or "typeset" at words[command] only makes arrays: no
// option but a, A, g and x (one of them a or A), and plain names without
// a value (whose elements the reader does not follow there), none of them
// PATH, HOME, IFS, PS4 or one of bash's own (an associative PATH is no
// longer where bash finds its commands).
bool declaresArraysOnly(const QList<ShellWord>& words, qsizetype command)
{
    static const QRegularExpression options(QStringLiteral("^-[aAgx]+$"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    bool arrays = false;
    for (qsizetype w = command + 1; w < words.size(); ++w) {
        const QString& raw = words.at(w).raw;
        if (raw.startsWith(QLatin1Char('-')) || raw.startsWith(QLatin1Char('+'))) {
            if (!options.match(raw).hasMatch())
                return false;
            arrays = arrays || raw.contains(QLatin1Char('a')) || raw.contains(QLatin1Char('A'));
            continue;
        }
        const QString& named = raw;
        if (!plain.match(named).hasMatch() || named == QLatin1String("PATH") || named == QLatin1String("HOME")
            || named == QLatin1String("IFS") || named == QLatin1String("PS4") || named.startsWith(QLatin1String("BASH")))
            return false;
    }
    return arrays;
}

enum class TrapKind { other, err, debug, functionReturn };

// What "trap ACTION SIGNAL..." at words[command] sets: an action for DEBUG,
// for a signal through an expansion or for ERR beside another signal reads
// as debug, one for ERR alone as err, one for RETURN alone as
// functionReturn; a reset ("-", "" or no action) and every other signal as
// other. Where the action is for DEBUG (named, with
// no ERR, or RETURN alone) and its text stands as written (in single quotes, in double
// quotes without an expansion or a backslash, or unquoted and plain),
// handler gets that text; resetsDebug says whether a reset names DEBUG, and
// setsAction whether it sets an action (no reset, no "-p" or "-l").
TrapKind trapKind(const QList<ShellWord>& words, qsizetype command, QString* handler = nullptr,
    bool* resetsDebug = nullptr, bool* setsAction = nullptr)
{
    static const QRegularExpression singleQuoted(QStringLiteral("^'([^']*)'$"));
    static const QRegularExpression doubleQuoted(QStringLiteral("^\"([^\"$`\\\\]*)\"$"));
    static const QRegularExpression plain(QStringLiteral("^[^\"$`\\\\']*$"));
    if (handler)
        handler->clear();
    if (resetsDebug)
        *resetsDebug = false;
    if (setsAction)
        *setsAction = false;
    qsizetype w = command + 1;
    bool options = false;
    while (w < words.size() && words.at(w).raw.startsWith(QLatin1Char('-')) && words.at(w).raw != QLatin1String("-")) {
        if (words.at(w++).raw == QLatin1String("--"))
            break;
        options = true;
    }
    // "trap SIGNAL" (no option) and "trap - SIGNAL..." or "trap '' ..." reset.
    bool reset = false;
    QString action;
    if (words.size() - w < 2) {
        if (options || w >= words.size())
            return TrapKind::other;
        reset = true;
    } else {
        reset = words.at(w).value.isEmpty() || words.at(w).value == QLatin1String("-");
        action = words.at(w++).raw;
    }
    bool named = false;
    bool unnamed = false;
    bool err = false;
    bool other = false;
    bool returns = false;
    for (; w < words.size(); ++w) {
        const ShellWord& word = words.at(w);
        if (word.raw.contains(QLatin1Char('$')) || word.raw.contains(QLatin1Char('`')) || braceExpands(word.raw))
            unnamed = true;
        const QString signal = word.value.toUpper();
        if (signal == QLatin1String("DEBUG") || signal == QLatin1String("SIGDEBUG"))
            named = true;
        else if (signal == QLatin1String("RETURN") || signal == QLatin1String("SIGRETURN"))
            returns = true;
        // A trap for CHLD runs where a child ends, as one for ERR where a
        // command fails: at places the reader does not follow.
        else if (signal == QLatin1String("ERR") || signal == QLatin1String("SIGERR") || signal == QLatin1String("CHLD")
            || signal == QLatin1String("SIGCHLD") || signal == QLatin1String("17"))
            err = true;
        else
            other = true;
    }
    if (reset) {
        if (resetsDebug)
            *resetsDebug = named;
        return TrapKind::other;
    }
    if (setsAction)
        *setsAction = true;
    const bool debug = named || unnamed;
    // (A trap for RETURN alone runs where a function or a file read by "."
    // returns.)
    const bool onlyReturns = returns && !debug && !err && !other;
    if (((debug && !unnamed && !err) || onlyReturns) && handler) {
        QRegularExpressionMatch match = singleQuoted.match(action);
        if (!match.hasMatch())
            match = doubleQuoted.match(action);
        if (match.hasMatch())
            *handler = match.captured(1);
        else if (plain.match(action).hasMatch())
            *handler = action;
    }
    if (debug || (err && other))
        return TrapKind::debug;
    if (onlyReturns)
        return TrapKind::functionReturn;
    return err ? TrapKind::err : TrapKind::other;
}

// The text of a DEBUG handler that only prints (echo), with its plain
// parameters ("${BASH_COMMAND}", "$PWD": their expansion
// assigns nothing) read as a word without them, so that a terminal title
// reads as the command it runs.
QString withPrintedParametersPlain(const QString& handler)
{
    static const QRegularExpression prints(QStringLiteral("^[ \\t]*echo[ \\t]"));
    static const QRegularExpression parameter(
        QStringLiteral("\\$\\{[A-Za-z_][A-Za-z0-9_]*\\}|\\$[A-Za-z_][A-Za-z0-9_]*"));
    if (!prints.match(handler).hasMatch())
        return handler;
    return QString(handler).replace(parameter, QStringLiteral("x"));
}

// A signal as kill, pkill or trap name it ("usr1", "SIGUSR1", "10"), in the
// one form the reader compares: its name in capitals without "SIG" (the
// name bash gives a number from 1 to 31 with "kill -l"); other text as it
// is, in capitals.
QString signalName(const QString& given)
{
    struct Signal {
        int number;
        const char* name;
    };
    static const Signal known[] = { { SIGHUP, "HUP" }, { SIGINT, "INT" }, { SIGQUIT, "QUIT" }, { SIGILL, "ILL" },
        { SIGTRAP, "TRAP" }, { SIGABRT, "ABRT" }, { SIGBUS, "BUS" }, { SIGFPE, "FPE" }, { SIGKILL, "KILL" },
        { SIGUSR1, "USR1" }, { SIGSEGV, "SEGV" }, { SIGUSR2, "USR2" }, { SIGPIPE, "PIPE" }, { SIGALRM, "ALRM" },
        { SIGTERM, "TERM" }, { SIGCHLD, "CHLD" }, { SIGCONT, "CONT" }, { SIGSTOP, "STOP" }, { SIGTSTP, "TSTP" },
        { SIGTTIN, "TTIN" }, { SIGTTOU, "TTOU" }, { SIGURG, "URG" }, { SIGXCPU, "XCPU" }, { SIGXFSZ, "XFSZ" },
        { SIGVTALRM, "VTALRM" }, { SIGPROF, "PROF" }, { SIGWINCH, "WINCH" }, { SIGIO, "IO" }, { SIGSYS, "SYS" },
#ifdef SIGSTKFLT
        { SIGSTKFLT, "STKFLT" },
#endif
#ifdef SIGPWR
        { SIGPWR, "PWR" },
#endif
#ifdef SIGEMT
        { SIGEMT, "EMT" },
#endif
#ifdef SIGINFO
        { SIGINFO, "INFO" },
#endif
    };
    QString name = given.toUpper();
    if (name.startsWith(QLatin1String("SIG")))
        name = name.mid(3);
    static const QRegularExpression shortNumber(QStringLiteral("^[0-9][0-9]?$"));
    const int number = shortNumber.match(name).hasMatch() ? name.toInt() : 0;
    if (number > 0 && number < 32) {
        for (const Signal& signal : known) {
            if (signal.number == number)
                return QLatin1String(signal.name);
        }
    }
    return name;
}

// "kill" (the built-in, or one by its path: "/bin/kill") that may end the
// shell itself: a signal other than 0 sent to a process that is not named
// by a plain number or a job ("$$", "$pid", "0", "-1" may be the shell or
// its group). signal: the signal it sends, without "SIG" ("TERM" where
// none is named).
bool killMayEndShell(const QList<ShellWord>& words, QString* sent = nullptr)
{
    static const QRegularExpression plainProcess(QStringLiteral("^([1-9][0-9]*|%.*)$"));
    QString signal;
    const auto ends = [&signal, sent] {
        if (sent)
            *sent = signal.isEmpty() ? QStringLiteral("TERM") : signalName(signal);
        return signal != QLatin1String("0");
    };
    qsizetype w = 1;
    if (w < words.size() && words.at(w).raw.startsWith(QLatin1Char('-'))) {
        const QString& option = words.at(w).raw;
        if (option == QLatin1String("-l") || option == QLatin1String("-L"))
            return false;
        if (option == QLatin1String("-s") || option == QLatin1String("-n"))
            signal = words.value(++w).raw;
        else if (option != QLatin1String("--"))
            signal = option.mid(1);
        ++w;
    }
    for (; w < words.size(); ++w) {
        if (!plainProcess.match(words.at(w).raw).hasMatch())
            return ends();
    }
    return false;
}

// The command is the program of that name, or one by its path
// ("/usr/bin/pkill").
bool isProgram(const QString& command, QLatin1String name)
{
    return command == name
        || (command.endsWith(name) && command.at(command.size() - name.size() - 1) == QLatin1Char('/'));
}

bool isKill(const QString& command)
{
    return isProgram(command, QLatin1String("kill"));
}

// "pkill" and "killall" (or one by its path: "/usr/bin/pkill") send a
// signal to each process a pattern names, which may be the shell that runs
// them. The signals an option may name (the value of "--signal" or of
// killall's "-s", each "-NAME"), in capitals and without "SIG", and "TERM"
// where none names one plainly (a number, a name in capitals or one that
// begins with "SIG"); signal 0 sends nothing.
QStringList signalsToMatches(const QString& command, const QList<ShellWord>& words)
{
    const bool killall = isProgram(command, QLatin1String("killall"));
    if (!killall && !isProgram(command, QLatin1String("pkill")))
        return {};
    static const QRegularExpression plainSignal(QStringLiteral("^([A-Z][A-Z0-9+-]+|[0-9]+|[Ss][Ii][Gg].*)$"));
    QStringList sent;
    bool named = false;
    const auto add = [&sent, &named](QString signal, bool plainly) {
        named = named || plainly || plainSignal.match(signal).hasMatch();
        signal = signalName(signal);
        if (!signal.isEmpty() && signal != QLatin1String("0"))
            sent << signal;
    };
    for (qsizetype w = 1; w < words.size(); ++w) {
        const QString& raw = words.at(w).raw;
        if (raw == QLatin1String("--"))
            break;
        if (raw == QLatin1String("--signal") || (killall && raw == QLatin1String("-s")))
            add(words.value(++w).raw, true);
        else if (raw.startsWith(QLatin1String("--signal=")))
            add(raw.mid(9), true);
        else if (raw.size() > 1 && raw.startsWith(QLatin1Char('-')) && !raw.startsWith(QLatin1String("--")))
            add(raw.mid(1), false);
    }
    if (!named)
        sent << QStringLiteral("TERM");
    return sent;
}

// A kill, pkill or killall in a form the reader does not follow, which
// may signal the shell itself: the name as a word anywhere in a command
// other than kill's own (after builtin, command, env or nice, for xargs, in
// an alias's value, a "$( )" or a "-c" string); pkill or killall given a
// word through quotes or an expansion, or an option only their own option
// readers take ("--sig", "-sUSR1", "-signal"); or a pkill or killall
// whose signal, trapped by none, ends a process (its pattern may name the
// shell). Where one runs, what follows may never run, and a trap's text
// may run there.
bool otherKillMayEndShell(const QString& command, const QList<ShellWord>& words, const QStringList& sentSignals,
    const QStringList& trappedSignals)
{
    if (isKill(command))
        return false;
    const bool killall = isProgram(command, QLatin1String("killall"));
    const bool pkill = isProgram(command, QLatin1String("pkill"));
    if (killall || pkill) {
        static const QRegularExpression given(QStringLiteral("['\"\\\\$`]"));
        for (const ShellWord& word : words) {
            const QString& raw = word.raw;
            if (given.match(raw).hasMatch() || raw == QLatin1String("--s") || raw.startsWith(QLatin1String("--s="))
                || (raw.startsWith(QLatin1String("--si")) && raw != QLatin1String("--signal")
                    && !raw.startsWith(QLatin1String("--signal=")))
                || (killall && raw.size() > 2 && raw.startsWith(QLatin1String("-s"))))
                return true;
        }
        static const QRegularExpression endingSignal(QStringLiteral(
            "^(HUP|INT|QUIT|ILL|TRAP|ABRT|IOT|BUS|FPE|KILL|USR1|USR2|SEGV|PIPE|ALRM|TERM|STKFLT|XCPU|XFSZ|VTALRM|PROF|IO|POLL|PWR|SYS|"
            "STOP|TSTP|TTIN|TTOU|RTMIN.*|RTMAX.*)$"));
        return std::any_of(sentSignals.cbegin(), sentSignals.cend(), [&](const QString& signal) {
            return !trappedSignals.contains(signal) && endingSignal.match(signal).hasMatch();
        });
    }
    static const QRegularExpression killWord(QStringLiteral("(^|[^A-Za-z0-9_.-])(kill|pkill|killall)($|[^A-Za-z0-9_.-])"));
    return std::any_of(words.cbegin(), words.cend(), [](const ShellWord& word) {
        return word.raw.contains(QStringView(u"kill")) && killWord.match(word.raw).hasMatch();
    });
}

// What may end the shell wherever it stands: exit, logout, exec with a
// command, set or shopt with an option that ends it later, kill of the
// shell.
bool commandMayEndShell(const QString& command, const QList<ShellWord>& words)
{
    return command == QLatin1String("exit") || command == QLatin1String("logout")
        || (command == QLatin1String("exec") && words.size() > 1)
        || (command == QLatin1String("set") && setsEndingOption(words))
        || (command == QLatin1String("shopt") && shoptSetsEndingOption(words))
        || (isKill(command) && killMayEndShell(words));
}

// The text of $'...' (between its quotes) as bash reads it, where that
// matters to a name: a character beyond ASCII or a control character reads
// as a blank.
QString ansiQuoteText(const QString& text)
{
    QString read;
    const auto add = [&read](uint code) {
        read += code > 0x20 && code < 0x7f ? QChar(char16_t(code)) : QLatin1Char(' ');
    };
    // The value of up to most digits of the given base from text[at] on,
    // and how many there were.
    const auto digits = [&text](qsizetype at, int most, int base, qsizetype& count) {
        uint value = 0;
        count = 0;
        for (; count < most && at + count < text.size(); ++count) {
            const int digit = QStringLiteral("0123456789abcdef").indexOf(text.at(at + count).toLower());
            if (digit < 0 || digit >= base)
                break;
            value = value * uint(base) + uint(digit);
        }
        return value;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            add(c.unicode());
            continue;
        }
        const QChar e = text.at(++i);
        qsizetype count = 0;
        if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
            add(digits(i, 3, 8, count) & 0xff);
            i += count - 1;
        } else if (e == QLatin1Char('x') || e == QLatin1Char('u') || e == QLatin1Char('U')) {
            const uint value = digits(i + 1, e == QLatin1Char('x') ? 2 : e == QLatin1Char('u') ? 4 : 8, 16, count);
            if (count == 0) {
                read += QLatin1Char('\\');
                read += e;
            } else {
                add(value);
                i += count;
            }
        } else if (e == QLatin1Char('c')) {
            // A control character of the next one.
            read += QLatin1Char(' ');
            ++i;
        } else if (QStringLiteral("abeEfnrtv").contains(e)) {
            read += QLatin1Char(' ');
        } else if (QStringLiteral("\\'\"?").contains(e)) {
            read += e;
        } else {
            read += QLatin1Char('\\');
            read += e;
        }
    }
    return read;
}

// The text with each $'...' in it as bash reads it (ansiQuoteText).
QString ansiQuotesRead(const QString& given)
{
    // (In one pass: what a $'...' gives is not read again. Text with no
    // $'...' is given back as it is, not copied: this runs for each
    // assignment of a long file.)
    qsizetype at = ansiQuoteStart(given);
    if (at < 0)
        return given;
    QString text;
    qsizetype from = 0;
    for (; at >= 0; at = ansiQuoteStart(given, from)) {
        const qsizetype close = ansiQuoteEnd(given, at + 2);
        if (close < 0)
            break;
        text += QStringView(given).sliced(from, at - from);
        text += ansiQuoteText(given.mid(at + 2, close - at - 2));
        from = close + 1;
    }
    text += QStringView(given).sliced(from);
    return text;
}

// The text of a word that $'...' quotes and nothing else quotes, expands or
// matches as a pattern, as bash reads it (ansiQuoteText); a null string
// for any other word.
QString ansiQuotesSpell(const QString& raw)
{
    if (ansiQuoteStart(raw) < 0)
        return QString();
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.mid(i, 2) == QLatin1String("$'")) {
            const qsizetype close = ansiQuoteEnd(raw, i + 2);
            if (close < 0)
                return QString();
            text += ansiQuoteText(raw.mid(i + 2, close - i - 2));
            i = close;
        } else if (QStringLiteral("$`'\"\\?*[{~").contains(raw.at(i))) {
            return QString();
        } else {
            text += raw.at(i);
        }
    }
    return text;
}

// Whether text names a variable in unsafeNames ("NAME*" there stands for
// each name that begins with NAME), but for besides. Arithmetic reads a name over a backslash-newline,
// and the text of a $'...' as bash reads it.
bool namesUnsafeVariable(const QString& given, const QStringList& unsafeNames, const QString& besides = QString())
{
    const QString text = ansiQuotesRead(QString(given).remove(QStringLiteral("\\\n")));
    // (Each name is found by hand and looked at in place: this runs for
    // each assignment of a long file.)
    for (qsizetype i = 0; i < text.size();) {
        if (!isAsciiNameCharacter(text.at(i), true)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isAsciiNameCharacter(text.at(end), false))
            ++end;
        const QStringView named = QStringView(text).sliced(i, end - i);
        // (A length, "${#NAME}", gives digits, not NAME's value.)
        const bool length = i >= 3 && QStringView(text).sliced(i - 3, 3) == u"${#";
        i = end;
        if (named == besides || length)
            continue;
        for (const QString& unsafe : unsafeNames) {
            if (unsafe.endsWith(QLatin1Char('*')) ? named.startsWith(QStringView(unsafe).chopped(1)) : named == unsafe)
                return true;
        }
    }
    return false;
}

// Whether a value joins an expansion with another or with text that may
// continue a name ("${n}TH", "${a}${b}"): it may then be any name. (What no
// reading can know, and a "?", count as an expansion, as the set-up's reader
// reads both alike.)
bool joinsExpansion(const QString& value)
{
    int expansions = 0;
    bool nameText = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('$') && value.mid(i + 1, 1) == QLatin1String("{")) {
            i = bracketEnd(value, i + 1);
            ++expansions;
        } else if (c == unknown || c == QLatin1Char('?')) {
            // "$1", "$?", "$#": the character after the "$" is the name.
            if (i + 1 < value.size() && QStringLiteral("0123456789?#@*!$-").contains(value.at(i + 1)))
                ++i;
            ++expansions;
        } else {
            nameText = nameText || isNameCharacter(c, false);
        }
    }
    return expansions > 1 || (expansions == 1 && nameText);
}

// Whether arithmetic surely assigns nothing the reader relies on: bash
// evaluates the value of a variable it names as arithmetic in turn, so it
// names no variable in unsafeNames (PATH, HOME, and each one the file gave
// a value that assigns or names such a variable in turn). What a command
// substitution or a parameter ("$?", "$1") gives is taken for a number, as
// it is in the files people write.
bool arithmeticIsHarmless(const QString& text, const QStringList& unsafeNames)
{
    return !namesUnsafeVariable(text, unsafeNames);
}

// Whether a value (as ShellWord::value reads it) is text joined with
// expansions of HOME alone ("${HOME}/go", "~/bin"), whose text holds no
// "=", "++" or "--" and names no variable in unsafeNames: as arithmetic it
// is a path, which bash refuses as a syntax error (HOME begins with a "/")
// and which assigns nothing. Any other expansion may give any text.
bool isPathThroughHome(const QString& value, const QStringList& unsafeNames)
{
    static const QString home = QStringLiteral("${HOME}");
    if (!value.contains(home))
        return false;
    const QString text = QString(value).replace(home, QStringLiteral("/"));
    for (const QChar c : text) {
        if (c == QLatin1Char('$') || c == QLatin1Char('`') || c == QLatin1Char('=') || c == QLatin1Char('?')
            || c == unknown)
            return false;
    }
    return !text.contains(QLatin1String("++")) && !text.contains(QLatin1String("--"))
        && !namesUnsafeVariable(text, unsafeNames);
}

// A length, "${#NAME}" or "${#NAME[@]}", from text[at]: where it is one, the
// index of its "}", else -1. Bash gives it in decimal digits, whatever NAME
// holds.
qsizetype lengthEnd(const QString& text, qsizetype at)
{
    static const QRegularExpression length(QStringLiteral("\\$\\{#[A-Za-z_][A-Za-z0-9_]*(\\[[@*]\\])?\\}"));
    const QRegularExpressionMatch match
        = length.match(text, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? match.capturedEnd() - 1 : -1;
}

// Whether bash takes a value given to an integer name as it stands: a
// number in its base (a sign alone is none), nothing, a length, or what one
// "$((...))" or "$[...]" gives. Any
// other text is arithmetic it may refuse ("1.5", "1+", a path), and bash
// stops reading the file there.
bool isIntegerValue(const QString& value, const QString& raw)
{
    static const QRegularExpression number(QStringLiteral("^([-+]?(0|[1-9][0-9]*|0[0-7]+|0[xX][0-9A-Fa-f]+))?$"));
    if (number.match(value).hasMatch())
        return true;
    // (Only one "$((...))" or "$[...]" that is all the word: text two of
    // them make together is arithmetic in turn.)
    const QString text = raw.size() >= 2 && raw.startsWith(QLatin1Char('"')) && raw.endsWith(QLatin1Char('"'))
        ? raw.mid(1, raw.size() - 2)
        : raw;
    return lengthEnd(text, 0) == text.size() - 1
        || ((text.startsWith(QLatin1String("$((")) || text.startsWith(QLatin1String("$[")))
            && bracketEnd(text, 1) == text.size() - 1);
}

// Whether text expands anything but "$((...))", "$[...]" or a length,
// whose numbers assign no name where they stand in an integer's value.
bool expandsBesidesArithmetic(const QString& raw)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('`'))
            return true;
        if (raw.at(i) != QLatin1Char('$'))
            continue;
        if (const qsizetype end = lengthEnd(raw, i); end >= 0) {
            i = end;
            continue;
        }
        if (raw.mid(i + 1, 2) != QLatin1String("((") && raw.mid(i + 1, 1) != QLatin1String("["))
            return true;
        i = bracketEnd(raw, i + 1);
        if (i >= raw.size())
            return true;
    }
    return false;
}

// Names bash or a login gives text where the file has not assigned them (a
// path, a version, a list of options, a word of the environment such as
// "en_US.UTF-8" or "first.last"): arithmetic that names one evaluates that
// text, which bash may refuse, and it stops there. Bash's numeric names
// (RANDOM, LINENO, SECONDS, UID, EUID, PPID, SHLVL...) hold numbers; any
// other name the file never assigned is read as unset (0), as a file's
// own counters and flags are. (PATH and HOME, paths both, are read apart:
// arithmetic may assign them too.)
const QStringList& textNames()
{
    static const QStringList names = QStringLiteral(
        "PWD OLDPWD SHELL BASH BASH_VERSION BASHOPTS SHELLOPTS BASH_SOURCE BASH_COMMAND DIRSTACK PS1 PS2 "
        "PS4 HISTFILE EPOCHREALTIME COMP_WORDBREAKS MAIL TERM LANG LC_ALL USER LOGNAME HOSTNAME")
                                         .split(QLatin1Char(' '));
    return names;
}

// Whether the input command c of line reads last is "< /dev/null": read
// gives its names nothing there.
bool readsNothing(const ShellLine& line, qsizetype c)
{
    std::optional<ShellWord> input;
    for (const auto& [index, read] : line.hereStrings) {
        if (index == c)
            input = read;
    }
    return input && input->raw == QLatin1String("<") && input->value == QLatin1String("/dev/null");
}

// Whether bash may refuse a value given to an integer name: one that is no
// such number and holds a quote or an expansion (whose text may be a path),
// begins with a "~" (a home folder: "~root", "~+"), is arithmetic bash may
// refuse, or reads PATH or HOME (paths both) where it assigns nothing.
bool integerValueMayStop(const QString& value, const QString& raw)
{
    static const QRegularExpression quoted(QStringLiteral("[$`'\"\\\\]"));
    static const QStringList paths = { QStringLiteral("PATH"), QStringLiteral("HOME") };
    return !isIntegerValue(value, raw)
        && (raw.contains(quoted) || raw.startsWith(QLatin1Char('~')) || arithmeticMayStop(raw)
            || (!raw.contains(QLatin1Char('=')) && namesUnsafeVariable(raw, paths)));
}

// What a use of an alias does, as its text would if it stood there.
enum class AliasUse { harmless, returns, endsShell, unknown };

// Unknown: the text is more than one plain command (an operator, a
// redirection, arithmetic, a blank at its end after which the next word is
// an alias too), assigns, names PATH or HOME, or its command may change
// what the reader relies on (bash's own names, what assigns a name it is
// given, another alias of that kind).
// Where the use is harmless, target is the command its text runs (through
// the aliases it names in turn) and arguments the words after it, as
// written.
AliasUse aliasUse(const QString& name, const QHash<QString, QString>& aliases, int depth = 0, QString* target = nullptr,
    QString* arguments = nullptr)
{
    static const QStringList assigning = { QStringLiteral("let"), QStringLiteral("read"), QStringLiteral("mapfile"),
        QStringLiteral("readarray"), QStringLiteral("getopts"), QStringLiteral("printf"), QStringLiteral("fc") };
    const QString text = aliases.value(name);
    const ShellLine line = lexShellLine(text);
    if (depth > 8 || line.open || line.continues || line.syntaxError || line.complex || line.endsShellWhereUnset
        || !line.hereDocuments.isEmpty() || !line.functions.isEmpty() || !line.arithmetic.isEmpty()
        || line.commands.size() != 1 || text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\t')))
        return AliasUse::unknown;
    const QList<ShellWord>& words = line.commands.first();
    for (const ShellWord& word : words) {
        if (word.raw == QLatin1String("PATH") || word.raw == QLatin1String("HOME")
            || isAssignmentWord(word.raw))
            return AliasUse::unknown;
    }
    const ShellWord& first = words.first();
    if (first.raw.contains(QLatin1Char('$')) || first.raw.contains(QLatin1Char('`')) || first.value.contains(unknown)
        || first.value.contains(QLatin1Char('?')))
        return AliasUse::unknown;
    const QString& command = first.value;
    if (commandMayEndShell(command, words))
        return AliasUse::endsShell;
    if (command == QLatin1String("return"))
        return AliasUse::returns;
    if (reliedNames().contains(command) || assigning.contains(command))
        return AliasUse::unknown;
    if (arguments) {
        QStringList rest;
        for (qsizetype w = 1; w < words.size(); ++w)
            rest << words.at(w).raw;
        if (!arguments->isEmpty())
            rest << *arguments;
        *arguments = rest.join(QLatin1Char(' '));
    }
    if (command != name && aliases.contains(command))
        return aliasUse(command, aliases, depth + 1, target, arguments);
    if (target)
        *target = command;
    return AliasUse::harmless;
}

// The command word of the text of the alias name, and of each alias that
// word names in turn (as aliasUse follows them): a use of name expands each
// of them as they stand where it runs.
QStringList aliasChain(QString name, const QHash<QString, QString>& aliases)
{
    QStringList words;
    for (int depth = 0; depth <= 8 && aliases.contains(name); ++depth) {
        const ShellLine line = lexShellLine(aliases.value(name));
        const QString word = line.commands.isEmpty() ? QString() : line.commands.first().first().value;
        words << word;
        if (word == name)
            break;
        name = word;
    }
    return words;
}

// What the body of a function defined in the file does where the function
// is called: it takes back an entry before the call, makes the call a line
// not taken as harmless, evaluates arithmetic (which may name the call's
// arguments, "$1", "$@"), and calls commands (with their arguments as
// written) that may be functions in turn.
struct ShellFunction {
    bool takesBack = false;
    bool hazardous = false;
    // "exit", "exec" with a command, "${1:?}" and their kind: a call may end
    // the shell.
    bool endsShell = false;
    QString arithmetic;
    QList<std::pair<QString, QString>> calls;
    // The names the body assigns (plainly, as an element, or through read,
    // mapfile, printf -v, getopts or a for loop) with the text each gets
    // (none where an expansion gives it, or the command): a name that has
    // the integer attribute where the function is called takes the text as
    // arithmetic there. A name the body has made local before is its own.
    QList<std::pair<QString, std::optional<QString>>> assigned;
    QStringList locals;
};

// The commands bash has built in, and its own compound commands "[[" and
// "((" (never a call of a function).
const QStringList& bashBuiltins()
{
    static const QStringList names = QStringLiteral(
        ". : [ [[ (( alias bg bind break builtin caller cd command compgen complete compopt continue declare dirs disown "
        "echo enable eval exec exit export false fc fg getopts hash help history jobs kill let local logout mapfile "
        "popd printf pushd pwd read readarray readonly return set shift shopt source suspend test times trap true "
        "type typeset ulimit umask unalias unset wait")
                                         .split(QLatin1Char(' '));
    return names;
}

// A word as written without its quote characters and backslashes: what
// bash hands the command where the word holds no expansion ("'-x'" is
// "-x", "\"PS4\"" is "PS4").
QString withoutQuotes(const QString& raw)
{
    QString bare = raw;
    bare.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
    return bare;
}

// Whether a word as written expands where it stands: a "$" or a backtick
// that no backslash quotes, outside single quotes ("$'...'" too).
bool expandsWhereWritten(const QString& raw)
{
    bool doubleQuoted = false;
    for (qsizetype p = 0; p < raw.size(); ++p) {
        const QChar c = raw.at(p);
        if (c == QLatin1Char('\\'))
            ++p;
        else if (c == QLatin1Char('$') || c == QLatin1Char('`'))
            return true;
        else if (c == QLatin1Char('"'))
            doubleQuoted = !doubleQuoted;
        else if (c == QLatin1Char('\'') && !doubleQuoted) {
            const qsizetype end = raw.indexOf(QLatin1Char('\''), p + 1);
            p = end < 0 ? raw.size() : end;
        }
    }
    return false;
}

// Whether text names the positional parameters ("$1", "${2}", "$@", "$*").
bool namesPositional(const QString& text)
{
    static const QRegularExpression positional(QStringLiteral("\\$\\{?[0-9@*]"));
    return positional.match(text).hasMatch();
}

} // namespace

bool posixStartupTextPutsFolderOnPath(
    const QString& text, const QStringList& folders, int* deadLine, bool interactiveOnly)
{
    static const QRegularExpression guard(interactiveShellGuardPattern());
    static const QStringList opening
        = { QStringLiteral("if"), QStringLiteral("while"), QStringLiteral("until"), QStringLiteral("{") };
    static const QStringList wholeBlock = { QStringLiteral("for"), QStringLiteral("case"), QStringLiteral("select") };
    static const QStringList closing
        = { QStringLiteral("fi"), QStringLiteral("done"), QStringLiteral("esac"), QStringLiteral("}") };
    static const QStringList leading = { QStringLiteral("then"), QStringLiteral("do"), QStringLiteral("else"),
        QStringLiteral("elif"), QStringLiteral("!") };
    static const QStringList specialBuiltins
        = { QStringLiteral(":"), QStringLiteral("."), QStringLiteral("break"), QStringLiteral("continue"),
              QStringLiteral("eval"), QStringLiteral("exec"), QStringLiteral("exit"), QStringLiteral("export"),
              QStringLiteral("readonly"), QStringLiteral("return"), QStringLiteral("set"), QStringLiteral("shift"),
              QStringLiteral("times"), QStringLiteral("trap"), QStringLiteral("unset"), QStringLiteral("source") };
    // Commands after which the reader no longer knows what an entry means.
    static const QStringList changing = { QStringLiteral("readonly"), QStringLiteral("declare"),
        QStringLiteral("typeset"), QStringLiteral("enable") };
    if (deadLine)
        *deadLine = 0;
    const auto namesFolder = [&folders](const QStringList& parts) {
        return std::any_of(
            parts.cbegin(), parts.cend(), [&folders](const QString& part) { return folders.contains(part); });
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool set = false;
    // The first line the reader does not take as harmless: no entry after it
    // counts, and the set-up writes its block before it (before the line
    // where the command around it begins).
    int hazardLine = 0;
    qsizetype topLine = 0;
    const auto hazard = [&hazardLine, &topLine] {
        if (hazardLine == 0)
            hazardLine = int(topLine) + 1;
    };
    // A line that may end the shell itself (exit, exec, set -e): no block
    // anywhere in the file takes effect.
    const auto endsShell = [deadLine] {
        if (deadLine)
            *deadLine = -1;
        return false;
    };
    // A syntax error, or a file that ends inside a command: bash reads no
    // further. What ran before stays; no block goes anywhere, as the reader
    // cannot place the line.
    // After a command substitution over several lines, the reader may have
    // taken its end in the wrong place: a syntax error then says nothing sure.
    bool afterMultiLineSubstitution = false;
    const auto unreadable = [deadLine, &set, &afterMultiLineSubstitution] {
        if (afterMultiLineSubstitution)
            set = false;
        if (deadLine)
            *deadLine = set ? 0 : -2;
        return set;
    };
    // Arithmetic that may assign what the reader relies on takes back an
    // entry before it, and none after it counts.
    // The blocks the line is in, innermost last: "i" (if), "l" (while,
    // until, for, select), "c" (case), "b" (braces), "f" (a function's body
    // in braces).
    QString blocks;
    QStringList unsafeNames = { QStringLiteral("PATH"), QStringLiteral("HOME") };
    qsizetype uniqueUnsafeNames = 0;
    // Names declared with the integer attribute: what is assigned to them
    // is arithmetic.
    QStringList integerNames;
    // Those outside each function's body the line is in: a name the body
    // declares (without -g) is its own, and is as it was once the body ends.
    QList<QStringList> integersOutside;
    // A "shopt" that may turn on localvar_inherit has been read: a name
    // made local keeps the attributes it had.
    bool localsInherit = false;
    // Arithmetic in a function's body runs where the function is called,
    // with what the file has assigned by then.
    // The functions defined so far, and the names of the one whose body
    // each "f" in blocks opens (where an alias is the name, "f() { ...; }"
    // defines the function its text names in an interactive shell, and f
    // in the others: both).
    QHash<QString, ShellFunction> functions;
    QList<QStringList> bodies;
    const auto inEachBody = [&functions, &bodies](const auto& apply) {
        for (const QString& name : bodies.last())
            apply(functions[name]);
    };
    // (Arithmetic in the word of a "${...}" that names no such variable but
    // PATH assigns nothing but PATH: a block after its line still takes.)
    const auto checkArithmetic = [&](const QString& arithmetic, bool inExpansion = false) {
        if (blocks.contains(QLatin1Char('f'))) {
            inEachBody(
                [&arithmetic](ShellFunction& function) { function.arithmetic += QLatin1Char('\n') + arithmetic; });
        } else if (!arithmeticIsHarmless(arithmetic, unsafeNames)) {
            set = false;
            if (!inExpansion || namesUnsafeVariable(arithmetic, unsafeNames, QStringLiteral("PATH")))
                hazard();
        }
    };
    // Arithmetic bash may refuse where it stops reading the file: no entry
    // after it counts, and a block goes before it; in a function's body,
    // where the function is called.
    // Names given an element whose subscript bash may refuse: "${!NAME}"
    // stops it.
    QStringList stoppingNames;
    // The command never runs: in the part after "then" of "if false" (up
    // to its "else", "elif" or "fi"), or after "false &&" in that list. What
    // it would stop at or declare counts for nothing. (deadIf: the depth of
    // blocks at that if's "i".)
    bool neverRuns = false;
    bool deadThen = false;
    qsizetype deadIf = -1;
    // The command stands in "( )": where bash stops there, it leaves the
    // subshell only and reads on after it.
    bool inSubshell = false;
    const auto mayStop = [&] {
        if (neverRuns || inSubshell)
            return;
        if (blocks.contains(QLatin1Char('f')))
            inEachBody([](ShellFunction& function) { function.hazardous = true; });
        else
            hazard();
    };
    // What the file last assigned to each plain name (as written where it
    // holds an expansion, which counts as a number): arithmetic that names
    // the name evaluates that text in turn, and bash stops where it refuses
    // it ("x=1+; a[x]=1", "a[$x]", "n=x" for an integer n). Names the file
    // never assigned are read as unset, but for textNames.
    QHash<QString, QString> assignedText;
    // (The text bash or a login gives a name the file has not assigned is
    // one bash may refuse.)
    for (const QString& name : textNames())
        assignedText.insert(name, QStringLiteral("/"));
    const auto namesRefusedValue = [&assignedText](const QString& arithmetic) {
        const auto refused = [&assignedText](const auto& self, const QString& text, int depth) -> bool {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (!isNameCharacter(text.at(i), true)
                    || (i > 0 && (isNameCharacter(text.at(i - 1), false) || text.at(i - 1) == QLatin1Char('#'))))
                    continue;
                qsizetype end = i + 1;
                while (end < text.size() && isNameCharacter(text.at(end), false))
                    ++end;
                const auto found = assignedText.constFind(text.mid(i, end - i));
                i = end - 1;
                if (found == assignedText.cend() || found->isEmpty())
                    continue;
                // (A name that names itself in turn is followed no further.)
                if (arithmeticMayStop(*found) || (depth < 8 && self(self, *found, depth + 1)))
                    return true;
            }
            return false;
        };
        return refused(refused, arithmetic, 0);
    };
    // Whether arithmetic names PATH or HOME, holds no assignment ("=" but
    // in "==", "!=", "<=" and ">=", "++", "--") and names no other variable
    // in unsafeNames: it reads a path, which bash refuses. (Only text that
    // spells one of them plainly is looked at.)
    const auto readsPathAlone = [&unsafeNames](const QString& text) {
        static const QStringList paths = { QStringLiteral("PATH"), QStringLiteral("HOME") };
        if (!text.contains(paths.at(0)) && !text.contains(paths.at(1)))
            return false;
        static const QRegularExpression assignment(
            QStringLiteral("<<=|>>=|[+][+]|--|(^|[^=!<>])=($|[^=])"));
        if (!namesUnsafeVariable(text, paths) || text.contains(assignment))
            return false;
        QStringList others = unsafeNames;
        others.removeAll(paths.at(0));
        others.removeAll(paths.at(1));
        return !namesUnsafeVariable(text, others);
    };
    // A ".", "source" or "eval" (or a command word through an expansion)
    // has been read.
    bool sourcedBefore = false;
    // A declaration that may make an associative array or a reference to one
    // (declare -A, local -n, options through an expansion) has been read,
    // anywhere: the keys "${!NAME[@]}" gives may then be any text.
    bool keysMayBeText = false;
    // Whether what is assigned to a name is arithmetic: where the file
    // declared it integer, or for any name but PATH after such a line (the
    // text it ran may have declared it; what an assignment to PATH does is
    // read as such).
    const auto mayBeInteger = [&integerNames, &sourcedBefore](const QString& name) {
        return (sourcedBefore && name != QLatin1String("PATH")) || integerNames.contains(name);
    };
    // A trap for RETURN whose text the reader does not take as harmless has
    // been read, and function tracing turned on (set -T, set -o functrace,
    // shopt -s extdebug, declare -t): with both, the trap runs where each
    // function called later returns.
    bool returnTrap = false;
    bool functionTrace = false;
    // The signals named to a trap of another kind (as signalName gives
    // them), and of those the ones whose trap surely runs: set outside every
    // block and function's body, not after "&&" or "||", and reset nowhere
    // since (also not in a body, which may be called).
    QStringList trappedSignals;
    QStringList surelyTrapped;
    // A call of a function as a command, with its arguments as written: what
    // its body (and each function it calls) does, there. In a body, the
    // call is kept for where that function is called.
    // A call of a function whose body may end the shell has been read.
    bool shellEnds = false;
    const std::function<void(const QString&, const QString&, int)> call = [&](const QString& name,
                                                                              const QString& arguments, int depth) {
        if (blocks.contains(QLatin1Char('f'))) {
            inEachBody([&](ShellFunction& function) { function.calls.append({ name, arguments }); });
            return;
        }
        const auto found = functions.constFind(name);
        if (found == functions.cend()) {
            // A file read by "." or "source", or text run by eval (or by a
            // command word through an expansion), may have defined a
            // function of any name the reader does not know: a command
            // after it that is not bash's own (nor a path) may be one.
            if (sourcedBefore && !name.contains(QLatin1Char('/')) && !bashBuiltins().contains(name))
                set = false;
            return;
        }
        if (depth >= 8) {
            set = false;
            hazard();
            return;
        }
        const ShellFunction function = *found;
        if (function.takesBack || (returnTrap && functionTrace))
            set = false;
        if (function.endsShell)
            shellEnds = true;
        if (function.hazardous)
            hazard();
        if (!function.arithmetic.isEmpty())
            checkArithmetic(namesPositional(function.arithmetic) ? function.arithmetic + QLatin1Char(' ') + arguments
                                                                 : function.arithmetic);
        for (const auto& [assigned, text] : function.assigned) {
            if (mayBeInteger(assigned) && (!text || namesUnsafeVariable(*text, unsafeNames)))
                set = false;
            // (Text bash refuses given to a name declared integer by then
            // stops it there.)
            if (text && integerNames.contains(assigned) && integerValueMayStop(*text, *text))
                hazard();
        }
        for (const auto& [called, given] : function.calls)
            call(called, namesPositional(given) ? given + QLatin1Char(' ') + arguments : given, depth + 1);
    };
    // The command a trap for DEBUG runs (its arguments as written) and the
    // line of that trap: where what the command does where it runs may
    // take the entry back or is not taken as harmless, the block goes
    // before the trap, and the entry is taken back where it does.
    QString debugHandler;
    // Names the top level surely gave a number, with nothing since that may
    // have unset or emptied them (only a line of assignments, ":", "true",
    // "declare", "typeset", "export" or "readonly" in no block, no alias or
    // function of that name, no DEBUG trap): "${NAME=...}" and
    // "${NAME:=...}" assign nothing there.
    QStringList surelySet;
    QString debugArguments;
    int debugLine = 0;
    // The words the handler's text names through aliases (aliasChain): bash
    // parses the text each time it runs, so an alias defined later for one
    // of them is what runs from there on.
    QStringList debugWords;
    const auto runDebugHandler = [&] {
        if (debugHandler.isEmpty())
            return;
        const bool setBefore = set;
        const int hazardBefore = hazardLine;
        set = true;
        hazardLine = 0;
        call(debugHandler, debugArguments, 0);
        const bool harmful = !set || hazardLine != 0;
        hazardLine = hazardBefore;
        if (harmful && hazardLine == 0)
            hazardLine = debugLine;
        set = set && setBefore;
    };
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Commands that assign the names they are given.
    static const QStringList namingCommands = { QStringLiteral("read"), QStringLiteral("mapfile"),
        QStringLiteral("readarray"), QStringLiteral("getopts"), QStringLiteral("printf") };
    // Commands that take assignments as words: a quoted one assigns too.
    static const QStringList declaringCommands = { QStringLiteral("declare"), QStringLiteral("typeset"),
        QStringLiteral("local"), QStringLiteral("export"), QStringLiteral("readonly") };
    // The file has given PS4 a value whose expansion may assign, and has
    // turned on tracing.
    bool assigningTracePrompt = false;
    bool tracing = false;
    // The aliases defined so far: name and text.
    QHash<QString, QString> aliases;
    // A function's name has been read; its body follows.
    bool functionBody = false;
    QStringList definedFunction;
    // The part of a block begun last (a condition, a body) holds no command
    // yet.
    bool needsCommand = false;
    // The next command is a case item's pattern (after "case WORD in" or
    // ";;"): it only matches, and an expansion in it runs no command (what
    // "$(...)" there runs is read as in a command word).
    bool casePattern = false;
    const auto kind = [](const QString& word) {
        if (word == QLatin1String("if") || word == QLatin1String("fi"))
            return QLatin1Char('i');
        if (word == QLatin1String("case") || word == QLatin1String("esac"))
            return QLatin1Char('c');
        if (word == QLatin1String("{") || word == QLatin1String("}"))
            return QLatin1Char('b');
        return QLatin1Char('l');
    };
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // A name is given again on many lines of a long file ("X=$HOME/x"
        // in each of its parts): each is looked for once. (Only names added
        // since the last line can be twice in the list.)
        if (unsafeNames.size() != uniqueUnsafeNames) {
            unsafeNames.removeDuplicates();
            uniqueUnsafeNames = unsafeNames.size();
        }
        // The guard of an interactive shell's file runs nothing there.
        // (Each guard begins with "case", "[" or "test": only such a line
        // is matched, with the lines after it.)
        const QString& first = lines.at(index);
        if (interactiveOnly && blocks.isEmpty()
            && (first.startsWith(QStringView(u"case")) || first.startsWith(QLatin1Char('['))
                || first.startsWith(QStringView(u"test")))) {
            QString guardText;
            qsizetype end = index;
            for (; end < lines.size() && end < index + 5 && !lines.at(end).contains(QLatin1Char('\r')); ++end) {
                guardText += lines.at(end);
                if (guard.match(guardText).hasMatch())
                    break;
                guardText += QLatin1Char('\n');
            }
            if (end < lines.size() && end < index + 5 && guard.match(guardText).hasMatch()) {
                index = end;
                continue;
            }
        }
        if (blocks.isEmpty())
            topLine = index;
        QString chunk = lines.at(index);
        // A line that is eval of one text in single quotes alone runs that
        // text as if it stood there: where it is a whole line in itself,
        // it is read so.
        static const QRegularExpression evalOfText(QStringLiteral("^[ \\t]*eval[ \\t]+'([^']*)'[ \\t]*$"));
        if (chunk.contains(QLatin1String("eval"))) {
            const QRegularExpressionMatch evaluated = evalOfText.match(chunk);
            if (evaluated.hasMatch()) {
                const ShellLine text = lexShellLine(evaluated.captured(1));
                if (!text.open && !text.continues && !text.syntaxError && text.hereDocuments.isEmpty())
                    chunk = evaluated.captured(1);
            }
        }
        ShellLine line = lexShellLine(chunk);
        // The command goes on in the next line: where the line is not open
        // (the next line is not part of its words), the text of the
        // here-documents begun so far comes first.
        qsizetype documentsRead = 0;
        bool unended = false;
        // The text of the here-documents whose word is not quoted: bash
        // expands it (for a built-in or a function, in the shell itself).
        QString documents;
        for (;;) {
            if (!line.open) {
                for (; documentsRead < line.hereDocuments.size() && !unended; ++documentsRead) {
                    const qsizetype end = hereDocumentEnd(lines, index + 1, line.hereDocuments.at(documentsRead));
                    unended = end < 0;
                    if (!unended && !line.hereDocuments.at(documentsRead).quoted) {
                        for (qsizetype body = index + 1; body < end; ++body)
                            documents += lines.at(body) + QLatin1Char('\n');
                    }
                    index = unended ? lines.size() - 1 : end;
                }
                if (!line.continues || unended)
                    break;
            }
            if (index + 1 >= lines.size())
                break;
            chunk += QLatin1Char('\n') + lines.at(++index);
            line = lexShellLine(chunk);
        }
        afterMultiLineSubstitution = afterMultiLineSubstitution || line.multiLineSubstitution;
        if (line.open || line.continues || line.syntaxError)
            return unreadable();
        for (const QString& arithmetic : documentArithmetic(documents))
            line.arithmetic.append({ line.commands.size(), arithmetic });
        static const QRegularExpression documentAssigns(QStringLiteral("\\$\\{(PATH|HOME|![A-Za-z_][A-Za-z0-9_]*):?="));
        if (!documents.isEmpty() && documentAssigns.match(documents).hasMatch()) {
            set = false;
            hazard();
        }
        // A here-document that the file ends in takes the rest of it: a block
        // goes before its command.
        if (unended)
            hazard();
        // A carriage return (a file with DOS line ends) makes bash read
        // other words than the line shows.
        if (chunk.contains(QLatin1Char('\r')))
            hazard();
        // A conditional over several lines may hold what bash stops at: a
        // block goes before it.
        if (line.multiLineCondition)
            hazard();
        for (const QString& function : line.functions) {
            if (reliedNames().contains(function))
                hazard();
        }
        const bool clean = line.commands.size() == 1 && !line.complex;
        // "${NAME?}" or "${NAME:?}" in a command from first to before end
        // ends a login shell where NAME is unset; in a function's body,
        // where the function is called.
        const auto endsAt = [&](qsizetype first, qsizetype end) {
            if (!std::any_of(line.endingCommands.cbegin(), line.endingCommands.cend(),
                    [&](qsizetype at) { return at >= first && at < end; }))
                return false;
            if (!blocks.contains(QLatin1Char('f')))
                return true;
            inEachBody([](ShellFunction& function) { function.endsShell = true; });
            return false;
        };
        // The arithmetic of the line up to and with the command of index
        // last, in order.
        qsizetype arithmeticRead = 0;
        const auto checkArithmeticUpTo = [&](qsizetype last) {
            for (; arithmeticRead < line.arithmetic.size() && line.arithmetic.at(arithmeticRead).first <= last;
                 ++arithmeticRead) {
                // (What a "${...}" holds is marked with a "{".)
                const QString& arithmetic = line.arithmetic.at(arithmeticRead).second;
                if (arithmetic == QLatin1String("[")
                    || (arithmetic.startsWith(QLatin1Char('!')) && stoppingNames.contains(arithmetic.mid(1))))
                    mayStop();
                else if (arithmetic.startsWith(QLatin1Char('!')))
                    continue;
                else if (arithmetic.startsWith(QLatin1Char('{'))) {
                    const QString text = arithmetic.mid(1);
                    const bool named = !arithmetic.endsWith(QLatin1Char('@'));
                    if (named && namesRefusedValue(text))
                        mayStop();
                    // Arithmetic that reads PATH or HOME (a path) and
                    // assigns nothing stops bash before it does anything.
                    // (In a function's body it is read where the function
                    // is called, as before: what it names may assign by
                    // then.)
                    if (named && !blocks.contains(QLatin1Char('f')) && readsPathAlone(text))
                        mayStop();
                    else
                        checkArithmetic(text, true);
                } else {
                    checkArithmetic(arithmetic);
                }
            }
        };
        // The last command of the line after "false &&".
        qsizetype deadCommand = -1;
        inSubshell = false;
        for (qsizetype c = 0; c < line.commands.size(); ++c) {
            checkArithmeticUpTo(c - 1);
            neverRuns = deadThen || c <= deadCommand;
            inSubshell = line.subshells.at(c);
            // (What runs in a block may unset a name.)
            if (!blocks.isEmpty())
                surelySet.clear();
            QList<ShellWord> words = line.commands.at(c);
            // The functions whose body the "}" of this command closes: a
            // redirection after it is made at each call.
            QStringList closedBody;
            bool skip = false;
            bool nextPattern = false;
            if (casePattern && blocks.endsWith(QLatin1Char('c'))) {
                if (endsAt(c, c + 1))
                    return endsShell();
                if (words.first().raw != QLatin1String("esac")) {
                    // "PATTERN | PATTERN" goes on after the "|".
                    nextPattern = line.operators.at(c) == QLatin1String("|");
                    if (std::none_of(
                            words.cbegin(), words.cend(), [](const ShellWord& word) { return word.substitution; })) {
                        casePattern = nextPattern;
                        continue;
                    }
                }
            }
            casePattern = nextPattern;
            while (!words.isEmpty() && !skip) {
                const QString& word = words.first().raw;
                // A body not in braces (a loop, if, case): what it does is
                // not followed, and a call of the function takes the entry
                // back.
                if (functionBody && word != QLatin1String("{") && !definedFunction.isEmpty()) {
                    for (const QString& defined : std::as_const(definedFunction))
                        functions[defined].takesBack = true;
                    functionBody = false;
                }
                // A reserved word outside the block it belongs to or where
                // the part before it holds no command, or a case item's
                // pattern or end outside a case, is a syntax error.
                if (word == QLatin1String(";;") || word == QLatin1String(")")) {
                    if (!blocks.endsWith(QLatin1Char('c')))
                        return unreadable();
                    casePattern = word == QLatin1String(";;");
                } else if (opening.contains(word)) {
                    if (functionBody && word == QLatin1String("{")) {
                        // A function defined again keeps what each earlier
                        // definition holds (one that never runs, in if false
                        // or a subshell, or that another's body gives anew
                        // may be the one called).
                        blocks += QLatin1Char('f');
                        bodies << definedFunction;
                        integersOutside << integerNames;
                        for (const QString& defined : std::as_const(definedFunction))
                            functions[defined];
                    } else {
                        blocks += kind(word);
                        // "if false; then": that part never runs (unless
                        // "false" is a function's or an alias's name).
                        if (word == QLatin1String("if") && deadIf < 0 && words.size() == 2
                            && words.at(1).raw == QLatin1String("false") && line.operators.at(c).isEmpty()
                            && !functions.contains(QStringLiteral("false")) && !aliases.contains(QStringLiteral("false")))
                            deadIf = blocks.size();
                    }
                    needsCommand = true;
                } else if (wholeBlock.contains(word)) {
                    // "for PATH in ..." sets PATH.
                    if (words.size() > 1 && words.at(1).raw == QLatin1String("PATH")) {
                        set = false;
                        hazard();
                    }
                    // (A name a for loop gives only plain numbers, "for i in
                    // 0 1 2", stays as it was: as a subscript, "c[i]", it is
                    // a number. So are the indices of an indexed array,
                    // "${!a[@]}", where no associative array can be there:
                    // none declared so far, nothing sourced, none of bash's
                    // own; not in a function's body, which may run later.)
                    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]+$"));
                    static const QString index = QStringLiteral("\\$\\{![A-Za-z_][A-Za-z0-9_]*\\[[@*]\\]\\}");
                    static const QRegularExpression indices(QStringLiteral("^(%1|\"%1\")$").arg(index));
                    const bool indexed = !keysMayBeText && !sourcedBefore && !blocks.contains(QLatin1Char('f'));
                    const bool overNumbers = word == QLatin1String("for") && words.size() > 3
                        && words.at(2).raw == QLatin1String("in")
                        && std::all_of(words.cbegin() + 3, words.cend(), [indexed](const ShellWord& listed) {
                               return plainNumber.match(listed.raw).hasMatch()
                                   || (indexed && indices.match(listed.raw).hasMatch()
                                       && !listed.raw.contains(QLatin1String("{!BASH_")));
                           });
                    if (word != QLatin1String("case") && words.size() > 1 && !overNumbers
                        && isAssignmentWord(words.at(1).raw + QLatin1Char('='))) {
                        unsafeNames << words.at(1).raw;
                        if (words.at(1).raw == QLatin1String("PS4"))
                            assigningTracePrompt = true;
                        if (blocks.contains(QLatin1Char('f')))
                            inEachBody([&words](ShellFunction& function) {
                                if (!function.locals.contains(words.at(1).raw))
                                    function.assigned.append({ words.at(1).raw, std::nullopt });
                            });
                    }
                    // "for n in ..." gives an integer n each word as
                    // arithmetic (after a ".", any n: a word there that
                    // may hold or name such a variable, or the positional
                    // parameters where no word is given, may assign; a
                    // path through HOME assigns nothing).
                    // A word bash may refuse as such arithmetic stops it
                    // there: the words after it are never given.
                    qsizetype listEnd = words.size();
                    if (word != QLatin1String("case") && words.size() > 1 && integerNames.contains(words.at(1).raw)) {
                        if (words.size() < 3)
                            mayStop();
                        for (qsizetype w = 3; w < words.size() && listEnd == words.size(); ++w) {
                            if (integerValueMayStop(words.at(w).value, words.at(w).raw)) {
                                listEnd = w;
                                mayStop();
                            }
                        }
                    }
                    if (word != QLatin1String("case") && words.size() > 1) {
                        bool assigns = integerNames.contains(words.at(1).raw) && (listEnd > 3 || words.size() <= 3);
                        if (!assigns && sourcedBefore
                            && isAssignmentWord(words.at(1).raw + QLatin1Char('='))) {
                            assigns = words.size() < 3;
                            for (qsizetype w = 2; w < listEnd; ++w) {
                                const ShellWord& listed = words.at(w);
                                if (isPathThroughHome(listed.value, unsafeNames))
                                    continue;
                                assigns = assigns || listed.raw.contains(QLatin1Char('$'))
                                    || listed.raw.contains(QLatin1Char('`'))
                                    || namesUnsafeVariable(listed.value, unsafeNames);
                            }
                        }
                        if (assigns)
                            set = false;
                    }
                    // "case WORD in esac" ends where it begins.
                    if (word != QLatin1String("case") || words.value(3).raw != QLatin1String("esac")) {
                        blocks += kind(word);
                        // Unless a pattern on the line has ended at its ")".
                        casePattern = word == QLatin1String("case") && line.operators.at(c) != QLatin1String(")");
                    }
                    needsCommand = false;
                    skip = true;
                } else if (closing.contains(word)) {
                    const bool closes = blocks.endsWith(kind(word))
                        || (word == QLatin1String("}") && blocks.endsWith(QLatin1Char('f')));
                    if (!closes || needsCommand)
                        return unreadable();
                    if (blocks.endsWith(QLatin1Char('f'))) {
                        closedBody = bodies.takeLast();
                        integerNames = integersOutside.takeLast();
                    }
                    if (blocks.size() == deadIf) {
                        deadIf = -1;
                        deadThen = false;
                    }
                    blocks.chop(1);
                } else if (word == QLatin1String("function")) {
                    words.removeFirst();
                    if (!words.isEmpty() && reliedNames().contains(words.first().raw))
                        hazard();
                    functionBody = true;
                    definedFunction = words.isEmpty() ? QStringList() : QStringList { words.first().raw };
                    if (!words.isEmpty())
                        words.removeFirst();
                    continue;
                } else if (word == QLatin1String("time")) {
                    // "time [-p]" times the command after it.
                    words.removeFirst();
                    if (!words.isEmpty() && words.first().raw == QLatin1String("-p"))
                        words.removeFirst();
                    functionBody = false;
                    continue;
                } else if (leading.contains(word)) {
                    if (word != QLatin1String("!")) {
                        if (needsCommand
                            || !blocks.endsWith(word == QLatin1String("do") ? QLatin1Char('l') : QLatin1Char('i')))
                            return unreadable();
                        needsCommand = true;
                    }
                    if (blocks.size() == deadIf && word != QLatin1String("!") && word != QLatin1String("do")) {
                        deadThen = word == QLatin1String("then");
                        if (!deadThen)
                            deadIf = -1;
                        neverRuns = deadThen || c <= deadCommand;
                    }
                } else {
                    break;
                }
                functionBody = false;
                if (!words.isEmpty())
                    words.removeFirst();
            }
            // (The arithmetic of the command after the words that open a
            // block: "{ (( $1 ))" in a function's body belongs to it.)
            checkArithmeticUpTo(c);
            if (endsAt(c, c + 1))
                return endsShell();
            // "{PATH}>FILE" sets PATH to a number, "{HOME}<FILE" HOME: in a
            // function's body, where the function is called.
            for (const auto& [at, assigned] : std::as_const(line.descriptorNames)) {
                if (at != c)
                    continue;
                const bool inBody = blocks.contains(QLatin1Char('f'));
                if (!closedBody.isEmpty() && (assigned == QLatin1String("PATH") || assigned == QLatin1String("HOME"))) {
                    for (const QString& closed : std::as_const(closedBody)) {
                        ShellFunction& function = functions[closed];
                        function.takesBack = function.takesBack || assigned == QLatin1String("PATH");
                        function.hazardous = function.hazardous || assigned == QLatin1String("HOME");
                    }
                } else if (assigned == QLatin1String("PATH")) {
                    if (inBody)
                        inEachBody([](ShellFunction& function) { function.takesBack = true; });
                    else
                        set = false;
                } else if (assigned == QLatin1String("HOME")) {
                    if (inBody)
                        inEachBody([](ShellFunction& function) { function.hazardous = true; });
                    else
                        hazard();
                }
            }
            if (skip || words.isEmpty())
                continue;
            needsCommand = false;
            // "NAME ()": the function's body follows.
            if (words.size() == 1 && line.functionCommands.contains(c)) {
                functionBody = true;
                definedFunction = QStringList { words.first().raw };
                if (aliases.contains(words.first().raw)) {
                    QString target;
                    if (aliasUse(words.first().raw, aliases, 0, &target) == AliasUse::harmless) {
                        definedFunction << target;
                    } else {
                        set = false;
                        hazard();
                    }
                }
                continue;
            }
            functionBody = false;
            // What a command in a function's body does counts where the
            // function is called: it marks the function, and the reading
            // goes on as if the command had not been there.
            const bool inBody = blocks.contains(QLatin1Char('f'));
            // In a body, what a word assigns (ShellFunction::assigned); the
            // names after "local" are the body's own from there on.
            const auto noteAssigned = [&](const QString& assigned, bool local, const std::optional<QString>& text) {
                if (!inBody)
                    return;
                inEachBody([&](ShellFunction& function) {
                    if (function.locals.contains(assigned))
                        return;
                    if (local)
                        function.locals << assigned;
                    else
                        function.assigned.append({ assigned, text });
                });
            };
            const bool setBefore = set;
            const int hazardBefore = hazardLine;
            if (inBody) {
                set = true;
                hazardLine = 0;
            }
            // "NAME=VALUE" words before a command's name set the variables
            // for that command only (save for the special built-ins).
            qsizetype name = 0;
            while (name < words.size() && isAssignmentWord(words.at(name).raw))
                ++name;
            // A quoted or escaped command word names the same command ("\\."
            // is "."); one that holds an expansion may be any command.
            // (Arithmetic, "((...))", holds none of its own: it is bash's own
            // compound command and calls nothing.)
            const auto expanded = [](const ShellWord& word) {
                return word.raw.contains(QLatin1Char('$')) || word.raw.contains(QLatin1Char('`'))
                    || braceExpands(word.raw);
            };
            const auto commandName = [&expanded](const ShellWord& word) {
                if (expanded(word))
                    return QString(unknown);
                return word.raw.startsWith(QLatin1String("((")) ? QStringLiteral("((") : word.value;
            };
            const bool forOneCommand = name < words.size() && !specialBuiltins.contains(commandName(words.at(name)));
            // The command is the first word after the assignments.
            QString command = commandName(words.at(name < words.size() ? name : 0));
            // "false && ..." runs none of the simple commands joined to it by
            // "&&" (a compound one ends what the reader follows).
            if (name == 0 && words.size() == 1 && command == QLatin1String("false")
                && line.operators.at(c) == QLatin1String("&&") && !functions.contains(command)
                && !aliases.contains(command)) {
                static const QStringList reserved = { QStringLiteral("if"), QStringLiteral("then"),
                    QStringLiteral("else"), QStringLiteral("elif"), QStringLiteral("fi"), QStringLiteral("while"),
                    QStringLiteral("until"), QStringLiteral("do"), QStringLiteral("done"), QStringLiteral("for"),
                    QStringLiteral("select"), QStringLiteral("case"), QStringLiteral("esac"), QStringLiteral("{"),
                    QStringLiteral("}"), QStringLiteral("!"), QStringLiteral("[["), QStringLiteral("function"),
                    QStringLiteral("time"), QStringLiteral("coproc"), QStringLiteral(";;"), QStringLiteral(")") };
                for (qsizetype d = c + 1; d < line.commands.size() && line.operators.at(d - 1) == QLatin1String("&&")
                     && !reserved.contains(line.commands.at(d).first().raw) && !line.functionCommands.contains(d);
                     ++d)
                    deadCommand = d;
            }
            // A command word that holds an expansion may be any command (also
            // behind assignments that hold one). A line of assignments alone
            // runs no command: what their values run ("$(...)") runs in a
            // subshell and cannot change PATH.
            if (name < words.size() && (expanded(words.first()) || expanded(words.at(name))))
                set = false;
            if (name < words.size() && command == QString(unknown)) {
                sourcedBefore = true;
                assigningTracePrompt = true;
            }
            // "${PATH=...}", "${HOME:=...}" or "${!NAME=...}" assigns where the
            // name is unset (or empty).
            static const QRegularExpression assigningExpansion(
                QStringLiteral("\\$\\{(PATH|HOME|![A-Za-z_][A-Za-z0-9_]*):?="));
            for (const ShellWord& word : std::as_const(words)) {
                if (word.raw.contains(QStringView(u"${")) && assigningExpansion.match(word.raw).hasMatch()) {
                    set = false;
                    hazard();
                }
            }
            // The function a command word may call, and its arguments.
            QString called = name < words.size() ? command : QString();
            QStringList arguments;
            for (qsizetype w = name + 1; w < words.size(); ++w)
                arguments << words.at(w).raw;
            QString given = arguments.join(QLatin1Char(' '));
            // A command word that an alias defined before names stands for
            // the alias's text (in an interactive shell): it does what that
            // text would do there, and what a function of the word's own
            // name does (where no alias is expanded).
            if (name < words.size() && aliases.contains(words.at(name).raw)) {
                call(words.at(name).raw, given, 0);
                QString aliasArguments;
                switch (aliasUse(words.at(name).raw, aliases, 0, &called, &aliasArguments)) {
                case AliasUse::endsShell:
                    command = QStringLiteral("exit");
                    break;
                case AliasUse::returns:
                    command = QStringLiteral("return");
                    break;
                case AliasUse::unknown:
                    set = false;
                    hazard();
                    break;
                case AliasUse::harmless:
                    given = aliasArguments + QLatin1Char(' ') + given;
                    break;
                }
            }
            if (!called.isEmpty() && called != QString(unknown))
                call(called, given, 0);
            // What ends the shell, wherever it stands; in a function's body,
            // where the function is called.
            // A kill of the shell (or a pkill or killall, whose pattern
            // may name it) with a signal the file traps runs the trap's
            // text there, which the reader does not follow. Where that trap
            // may not be set there (only in a function's body, or reset
            // since), the signal may end the shell, as where none is set.
            QString sent;
            QStringList sentSignals = signalsToMatches(command, words);
            if (isKill(command) && killMayEndShell(words, &sent))
                sentSignals << sent;
            const bool mayBeUntrapped = std::any_of(sentSignals.cbegin(), sentSignals.cend(),
                [&](const QString& signal) {
                    return trappedSignals.contains(signal) && !surelyTrapped.contains(signal);
                });
            const bool otherKill = otherKillMayEndShell(command, words, sentSignals, trappedSignals);
            if (!mayBeUntrapped && !otherKill && std::any_of(sentSignals.cbegin(), sentSignals.cend(), [&](const QString& signal) {
                    return surelyTrapped.contains(signal);
                }))
                set = false;
            else if (mayBeUntrapped || otherKill || commandMayEndShell(command, words)) {
                if (inBody)
                    inEachBody([](ShellFunction& function) { function.endsShell = true; });
                else
                    shellEnds = true;
            }
            if (shellEnds)
                return endsShell();
            // What follows a return of the file itself never runs.
            if (blocks.isEmpty() && c == 0 && command == QLatin1String("return")) {
                runDebugHandler();
                if (shellEnds)
                    return endsShell();
                hazard();
                if (deadLine)
                    *deadLine = set ? 0 : hazardLine;
                return set;
            }
            // A return inside a block or after another command, what marks
            // names read-only or changes the built-ins, an alias of a name
            // the reader relies on, another HOME.
            // "declare -i", "typeset -i" or "local -i": its values, and what
            // is later assigned to the names, are arithmetic.
            const IntegerDeclaration integerDeclaration = command == QLatin1String("declare")
                    || command == QLatin1String("typeset") || command == QLatin1String("local")
                ? integerDeclarationOf(words, name)
                : IntegerDeclaration::none;
            // (What a trap or the history runs later may declare one too.)
            static const QStringList declaringArrays = { QStringLiteral("declare"), QStringLiteral("typeset"),
                QStringLiteral("local"), QStringLiteral("readonly"), QStringLiteral("builtin"),
                QStringLiteral("command"), QStringLiteral("trap"), QStringLiteral("fc"), QStringLiteral("history") };
            if (declaringArrays.contains(command)) {
                static const QRegularExpression keyed(QStringLiteral("^-.*[An]|[$`'\"\\\\]"));
                for (qsizetype w = name + 1; w < words.size(); ++w)
                    keysMayBeText = keysMayBeText || keyed.match(words.at(w).raw).hasMatch();
            }
            if ((command == QLatin1String("return") && !blocks.contains(QLatin1Char('f')))
                || (changing.contains(command) && integerDeclaration != IntegerDeclaration::only
                    && integerDeclaration != IntegerDeclaration::removed
                    && !((command == QLatin1String("declare") || command == QLatin1String("typeset"))
                        && declaresArraysOnly(words, name))))
                hazard();
            // "local" outside a function's body assigns nothing: bash refuses
            // it and reads on.
            const bool localOutsideBody = command == QLatin1String("local") && !inBody;
            const bool givesInteger = !localOutsideBody && !neverRuns && !line.subshells.at(c)
                && (integerDeclaration == IntegerDeclaration::only || integerDeclaration == IntegerDeclaration::mixed);
            if (command == QLatin1String("shopt"))
                localsInherit = localsInherit || std::any_of(words.cbegin() + name, words.cend(), [](const ShellWord& word) {
                    return word.raw.contains(QLatin1String("localvar_inherit")) || word.raw.contains(QLatin1Char('$'))
                        || word.raw.contains(QLatin1Char('`'));
                });
            // A command that surely runs where it stands (at the top level, or
            // where its function's body runs): in no block of another kind,
            // not after "&&" or "||", nor in a pipeline, the background or a
            // subshell.
            const bool surelyRuns = !neverRuns && !line.subshells.at(c)
                && std::all_of(blocks.cbegin(), blocks.cend(), [](QChar open) { return open == QLatin1Char('f'); })
                && (c == 0 || line.operators.at(c - 1).isEmpty() || line.functionCommands.contains(c - 1))
                && line.operators.at(c).isEmpty();
            if (name < words.size()
                && (command == QLatin1String("declare") || command == QLatin1String("typeset")
                    || command == QLatin1String("unset") || (command == QLatin1String("local") && inBody))) {
                // The names declared or unset, and the options given.
                QStringList named;
                QString options;
                for (qsizetype w = name + 1; w < words.size(); ++w) {
                    const QString& raw = words.at(w).raw;
                    if (raw.startsWith(QLatin1Char('-')) || raw.startsWith(QLatin1Char('+'))) {
                        options += raw;
                        continue;
                    }
                    QString plain = raw.section(QLatin1Char('='), 0, 0);
                    if (plain.endsWith(QLatin1Char('+')) && raw.contains(QLatin1Char('=')))
                        plain.chop(1);
                    if (plainName.match(plain).hasMatch())
                        named << plain;
                }
                const bool global = options.contains(QLatin1Char('g'));
                // In a body (without -g), a declaration makes the names the
                // body's own: integers only where it gives the attribute, and
                // where it gives it globally, also once the body ends.
                // "unset NAME" and "declare +i NAME" that surely run take
                // the attribute away.
                const bool removes = !surelyRuns ? false
                    : command == QLatin1String("unset")
                    ? !inBody && !options.contains(QLatin1Char('f')) && !options.contains(QLatin1Char('n'))
                    : (inBody && !global && !givesInteger && !localsInherit && !options.contains(QLatin1Char('p'))
                          && !options.contains(QLatin1Char('f')) && !options.contains(QLatin1Char('F')))
                        || (!inBody && integerDeclaration == IntegerDeclaration::removed);
                for (const QString& declared : std::as_const(named)) {
                    if (removes)
                        integerNames.removeAll(declared);
                    // (What unset leaves is no text: arithmetic reads it as 0.)
                    if (removes && command == QLatin1String("unset"))
                        assignedText.remove(declared);
                    if (inBody && global && givesInteger) {
                        for (QStringList& outside : integersOutside)
                            outside << declared;
                    }
                }
            }
            // A trap: an action for ERR runs at each failing command after
            // it (a block after the file's last line still takes); one for
            // DEBUG before every later command (read as a call where the
            // reader follows its text, else no block takes after it, as for
            // signals the reader cannot name); any other may run where the
            // reader does not follow.
            if (command == QLatin1String("trap")) {
                QString handler;
                bool resetsDebug = false;
                bool setsAction = false;
                const TrapKind trap = trapKind(words, name, &handler, &resetsDebug, &setsAction);
                if (trap == TrapKind::debug)
                    handler = withPrintedParametersPlain(handler);
                // "trap - DEBUG" at the top level ends the handler; it runs
                // once more before it.
                if (blocks.isEmpty() && resetsDebug) {
                    runDebugHandler();
                    debugHandler.clear();
                }
                // A handler for DEBUG whose text the reader follows (one
                // plain command, as an alias's text) runs before each later
                // command: what the function it calls does there (read
                // before the next trap for DEBUG, or at the file's end) is
                // what it does.
                AliasUse use = AliasUse::unknown;
                QString handlerCommand;
                QString handlerArguments;
                QStringList handlerWords;
                if (trap == TrapKind::debug && !blocks.contains(QLatin1Char('f')) && !handler.isEmpty()) {
                    QHash<QString, QString> withHandler = aliases;
                    withHandler.insert(QStringLiteral(" trap"), handler);
                    use = aliasUse(QStringLiteral(" trap"), withHandler, 0, &handlerCommand, &handlerArguments);
                    handlerWords = aliasChain(QStringLiteral(" trap"), withHandler);
                }
                if (shellEnds)
                    return endsShell();
                switch (trap) {
                case TrapKind::debug:
                    if (use == AliasUse::harmless) {
                        runDebugHandler();
                        if (shellEnds)
                            return endsShell();
                        hazard();
                        debugLine = int(topLine) + 1;
                        debugHandler = handlerCommand;
                        debugArguments = handlerArguments;
                        debugWords = handlerWords;
                        break;
                    }
                    set = false;
                    hazard();
                    break;
                case TrapKind::err:
                    set = false;
                    break;
                case TrapKind::functionReturn: {
                    // One that only prints ("echo bye", ":") changes nothing;
                    // any other, set in a function's body, runs at the
                    // return of that function (so where it is called).
                    static const QRegularExpression prints(
                        QStringLiteral("^[ \\t\\n]*(echo|:|true)([ \\t\\n]+[-A-Za-z0-9_.,:/ ]*)?\\z"));
                    const QRegularExpressionMatch match = prints.match(handler);
                    const bool harmless = match.hasMatch() && !functions.contains(match.captured(1))
                        && !aliases.contains(match.captured(1));
                    if (!harmless) {
                        returnTrap = true;
                        if (blocks.contains(QLatin1Char('f')))
                            set = false;
                    }
                    break;
                }
                case TrapKind::other: {
                    hazard();
                    const bool surely
                        = setsAction && blocks.isEmpty() && (c == 0 || line.operators.at(c - 1) == QLatin1String(";"));
                    for (qsizetype w = name + 1; w < words.size(); ++w) {
                        const QString signal = signalName(words.at(w).value);
                        trappedSignals << signal;
                        if (!setsAction)
                            surelyTrapped.removeAll(signal);
                        else if (surely)
                            surelyTrapped << signal;
                    }
                    break;
                }
                }
            }
            // "builtin", or "command" with no option but -p, before read,
            // mapfile, readarray, printf or getopts (as written plainly) runs
            // that command as it stands: it is read from its own word on.
            if (command == QLatin1String("builtin") || command == QLatin1String("command")) {
                qsizetype at = name + 1;
                while (command == QLatin1String("command") && at < words.size()
                    && words.at(at).raw == QLatin1String("-p"))
                    ++at;
                if (at < words.size() && namingCommands.contains(words.at(at).raw)) {
                    command = words.at(at).raw;
                    name = at;
                }
            }
            // What may set PATH in a way the reading does not follow: "builtin"
            // or "command" with one of bash's own names (eval, exit...),
            // "builtin" also with a command that assigns the names it is
            // given or one in quotes or through an expansion ("builtin cd" is
            // harmless), a command that names PATH (read, printf -v,
            // mapfile...; export, unset and what only marks the name,
            // readonly and its kind, are read elsewhere).
            bool mayChangePath = false;
            if (command == QLatin1String("command") || command == QLatin1String("builtin")) {
                static const QStringList assigning = { QStringLiteral("let"), QStringLiteral("read"),
                    QStringLiteral("mapfile"), QStringLiteral("readarray"), QStringLiteral("getopts"),
                    QStringLiteral("printf"), QStringLiteral("fc") };
                for (qsizetype w = 1; w < words.size(); ++w) {
                    const QString& word = words.at(w).raw;
                    if (word.startsWith(QLatin1Char('-')))
                        continue;
                    mayChangePath = reliedNames().contains(word)
                        || (command == QLatin1String("builtin")
                            && (assigning.contains(word) || word.contains(QLatin1Char('$'))
                                || word.contains(QLatin1Char('`')) || word.contains(QLatin1Char('"'))
                                || word.contains(QLatin1Char('\'')) || word.contains(QLatin1Char('\\'))));
                    break;
                }
            }
            static const QStringList marking
                = { QStringLiteral("export"), QStringLiteral("unset"), QStringLiteral("readonly"),
                      QStringLiteral("declare"), QStringLiteral("typeset"), QStringLiteral("local") };
            // (The format and arguments of "printf -v NAME" are text.)
            qsizetype texts = words.size();
            if (command == QLatin1String("printf") && words.value(name + 1).raw.startsWith(QLatin1String("-v")))
                texts = std::min(texts, name + (words.at(name + 1).raw == QLatin1String("-v") ? 3 : 2));
            if (!marking.contains(command)) {
                for (qsizetype w = 1; w < texts; ++w)
                    mayChangePath = mayChangePath || words.at(w).raw == QLatin1String("PATH");
            }
            if (mayChangePath) {
                set = false;
                hazard();
            }
            // A name given to a command that assigns, marks or unsets it, in
            // quotes or through an expansion ("PA""TH", "$n", "$n=0"), may
            // be PATH; "-v NAME" of printf is such a name. A nameref
            // ("declare -n r=PATH") makes each later assignment to its name
            // one to the other.
            static const QStringList namesVariables = { QStringLiteral("unset"), QStringLiteral("export"),
                QStringLiteral("declare"), QStringLiteral("typeset"), QStringLiteral("local"),
                QStringLiteral("readonly"), QStringLiteral("read"), QStringLiteral("mapfile"),
                QStringLiteral("readarray"), QStringLiteral("printf"), QStringLiteral("getopts") };
            // (In a function's body they count where the function is
            // called: "local -n ref=$1" in a helper is no hazard.) A name
            // whose literal start (quotes removed, up to the first expansion)
            // cannot begin a name in unsafeNames ("C_${c^^}", "MYAPP_$k")
            // names none of them.
            if (namesVariables.contains(command)) {
                // (start: the literal start of a name that is not plain.)
                QString start;
                const auto opaque = [&unsafeNames, &start](const QString& name) {
                    start.clear();
                    const auto expansion = std::find_if(name.cbegin(), name.cend(),
                        [](QChar c) { return c == QLatin1Char('$') || c == QLatin1Char('`'); });
                    const bool expands = expansion != name.cend();
                    QString literal = name.left(expansion - name.cbegin());
                    if (!expands && !literal.contains(QLatin1Char('"')) && !literal.contains(QLatin1Char('\''))
                        && !literal.contains(QLatin1Char('\\')))
                        return false;
                    literal.remove(QLatin1Char('"')).remove(QLatin1Char('\'')).remove(QLatin1Char('\\'));
                    qsizetype length = 0;
                    while (length < literal.size() && isNameCharacter(literal.at(length), length == 0))
                        ++length;
                    start = literal.left(length);
                    // The name ends where its literal start does: after it, a
                    // subscript or nothing.
                    const bool whole = length < literal.size() || !expands;
                    return start.isEmpty()
                        || std::any_of(unsafeNames.cbegin(), unsafeNames.cend(),
                            [&](const QString& unsafe) { return whole ? unsafe == start : unsafe.startsWith(start); });
                };
                static const QRegularExpression nameref(QStringLiteral("^-[A-Za-z]*n"));
                // A case attribute (-u, -l, -c) changes each later value of
                // the names: given PATH (or a name that may be PATH), it
                // takes the entry back, and no block after it takes.
                static const QRegularExpression caseAttribute(QStringLiteral("^-[A-Za-z]*[ulc]"));
                bool changesCase = false;
                // Options of read and mapfile whose argument follows.
                const QString withArgument = command == QLatin1String("read") ? QStringLiteral("dinNptu")
                    : command == QLatin1String("getopts")                      ? QString()
                                                                               : QStringLiteral("dnOsuCc");
                // read, mapfile or readarray with no option but those that
                // leave what its first name gets from a here-string as it is
                // (read -r, -s, -t, -e, -a, -p, -i; mapfile -t) or cut it
                // (read -n, -N and -d, as readCut and readEnd keep them),
                // and the names it has been given so far. An option it does
                // not know (-u, one through an expansion) may give an integer
                // name any text: bash may stop there.
                const bool reading = command == QLatin1String("read") || command == QLatin1String("mapfile")
                    || command == QLatin1String("readarray");
                bool plainRead = reading;
                bool unknownOption = false;
                bool optionsEnded = false;
                qsizetype readCut = -1;
                bool readExact = false;
                QString readEnd;
                int namesRead = 0;
                for (qsizetype w = name + 1; w < words.size(); ++w) {
                    QString given = words.at(w).raw;
                    if (reading && !optionsEnded && given.startsWith(QLatin1Char('-'))) {
                        if (given == QLatin1String("--")) {
                            optionsEnded = true;
                            continue;
                        }
                        const QString known = command == QLatin1String("read") ? QStringLiteral("rsteapinNd")
                                                                              : QStringLiteral("t");
                        unknownOption = unknownOption || given.size() == 1;
                        for (qsizetype l = 1; l < given.size(); ++l) {
                            if (!known.contains(given.at(l))
                                || (withArgument.contains(given.at(l)) && l + 1 != given.size()))
                                unknownOption = true;
                        }
                        if (given.size() > 1 && withArgument.contains(given.back())) {
                            const ShellWord argument = words.value(++w);
                            static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
                            static const QRegularExpression unread(QStringLiteral("[$`\\\\]"));
                            if (given.back() == QLatin1Char('n') || given.back() == QLatin1Char('N')) {
                                if (digits.match(argument.raw).hasMatch()) {
                                    readCut = argument.raw.toLongLong();
                                    readExact = given.back() == QLatin1Char('N');
                                }
                                else
                                    unknownOption = true;
                            } else if (given.back() == QLatin1Char('d')) {
                                if (argument.raw.contains(unread))
                                    unknownOption = true;
                                else
                                    readEnd = argument.value.left(1);
                            }
                        }
                        plainRead = plainRead && !unknownOption;
                        continue;
                    }
                    if (command == QLatin1String("getopts")) {
                        // "getopts OPTSTRING NAME [ARGS]"
                        given = words.value(w + 1).raw;
                        w = words.size();
                    } else if (command == QLatin1String("printf")) {
                        if (given == QLatin1String("-v"))
                            given = words.value(++w).raw;
                        else if (given.startsWith(QLatin1String("-v")))
                            given = given.mid(2);
                        else
                            break;
                    } else if (given.startsWith(QLatin1Char('-'))) {
                        if ((command == QLatin1String("declare") || command == QLatin1String("typeset")
                                || command == QLatin1String("local"))
                            && nameref.match(given).hasMatch()) {
                            // (A reference to a name declared integer, "declare
                            // -n r=n" outside a function's body, makes the
                            // reference a name whose values are arithmetic.)
                            QStringList references;
                            for (qsizetype r = w + 1; r < words.size() && given == QLatin1String("-n")
                                 && !blocks.contains(QLatin1Char('f'));
                                 ++r) {
                                const QString& reference = words.at(r).raw;
                                const qsizetype equals = reference.indexOf(QLatin1Char('='));
                                if (equals < 0 || !plainName.match(reference.left(equals)).hasMatch()
                                    || !integerNames.contains(reference.mid(equals + 1))) {
                                    references.clear();
                                    break;
                                }
                                references << reference.left(equals);
                            }
                            if (references.isEmpty()) {
                                set = false;
                                hazard();
                            }
                            integerNames << references;
                        }
                        changesCase = changesCase
                            || ((command == QLatin1String("declare") || command == QLatin1String("typeset")
                                    || command == QLatin1String("local"))
                                && caseAttribute.match(given).hasMatch());
                        continue;
                    }
                    if (changesCase) {
                        static const QRegularExpression notPlain(QStringLiteral("[$`\"'\\\\{]"));
                        const QString named = given.section(QLatin1Char('='), 0, 0).section(QLatin1Char('['), 0, 0);
                        if (named == QLatin1String("PATH") || named == QLatin1String("PATH+")
                            || named.contains(notPlain)) {
                            set = false;
                            hazard();
                        }
                    }
                    // What read, mapfile, printf -v or getopts gives a name
                    // declared integer is arithmetic, of a text the reader
                    // does not know.
                    if (namingCommands.contains(command)) {
                        // (What read gives its first name from a here-string
                        // of one plain word: that word, as its options cut it.)
                        // (The last input given is the one read; "IFS=CHARS"
                        // before read then takes the last of them off one
                        // field that ends with it, "1+" as "1" with IFS=+,
                        // save for read -N, which splits nothing.)
                        std::optional<QString> readText;
                        if (plainRead && namesRead++ == 0) {
                            std::optional<ShellWord> input;
                            for (const auto& [index, read] : std::as_const(line.hereStrings)) {
                                if (index == c)
                                    input = read;
                            }
                            static const QRegularExpression unread(QStringLiteral("[$`\\\\]"));
                            static const QRegularExpression blanks(QStringLiteral("[ \t\n]"));
                            if (input && input->raw != QLatin1String("<") && !input->raw.contains(unread)) {
                                QString text = input->value;
                                if (!readEnd.isEmpty() && text.contains(readEnd))
                                    text.truncate(text.indexOf(readEnd));
                                if (readCut >= 0)
                                    text.truncate(readCut);
                                text = text.trimmed();
                                std::optional<QString> separators;
                                for (qsizetype p = 0; p < name && !readExact; ++p) {
                                    const ShellWord& prefix = words.at(p);
                                    if (prefix.raw.startsWith(QLatin1String("IFS=")))
                                        separators = prefix.raw.contains(QLatin1Char('$')) || prefix.raw.contains(QLatin1Char('`'))
                                            ? std::nullopt
                                            : std::optional(textAfterFirst(prefix.value, QLatin1Char('=')));
                                }
                                if (separators && !text.isEmpty() && separators->contains(text.back())
                                    && std::none_of(text.cbegin(), text.cend() - 1,
                                        [&separators](QChar character) { return separators->contains(character); }))
                                    text.chop(1);
                                if (!text.contains(blanks))
                                    readText = text;
                            }
                        }
                        noteAssigned(given.section(QLatin1Char('['), 0, 0), false, readText);
                        if (withoutQuotes(given).section(QLatin1Char('['), 0, 0) == QLatin1String("PS4"))
                            assigningTracePrompt = true;
                        // Bash may refuse what getopts (which gives "?") or
                        // printf -v gives an integer name: it stops there.
                        // Where printf -v gives one plain word that it refuses,
                        // it surely stops and assigns nothing.
                        bool stops = false;
                        // (Where read gives its first name one plain word of a
                        // here-string that bash refuses, it surely stops too.)
                        const bool integer = integerNames.contains(given.section(QLatin1Char('['), 0, 0));
                        if (readText && integer
                            && (integerValueMayStop(*readText, *readText) || namesRefusedValue(*readText))) {
                            stops = true;
                            mayStop();
                        }
                        if (reading && unknownOption && integer)
                            mayStop();
                        if ((command == QLatin1String("getopts") || command == QLatin1String("printf")) && integer) {
                            static const QRegularExpression formatted(QStringLiteral("[%\\\\$`]"));
                            // ("--" may end the options before the format.)
                            qsizetype at = w + 1;
                            if (command == QLatin1String("printf") && words.value(at).raw == QLatin1String("--"))
                                ++at;
                            const ShellWord printed = words.value(at);
                            if (command != QLatin1String("printf") || at >= words.size()
                                || printed.raw.contains(formatted)) {
                                mayStop();
                            } else if (at + 1 != words.size()) {
                                // A format with no conversion is given again for
                                // each further argument: text that repeats it
                                // assigns only where the format may.
                                mayStop();
                                stops = !printed.value.contains(QLatin1Char('='))
                                    && !namesUnsafeVariable(printed.value, unsafeNames);
                            } else if ((stops = integerValueMayStop(printed.value, printed.value)
                                           || namesRefusedValue(printed.value))) {
                                mayStop();
                            }
                        }
                        if (mayBeInteger(given.section(QLatin1Char('['), 0, 0)) && !stops)
                            set = false;
                    }
                    // A name brace expansion makes ("{P,Q}ATH") may be PATH
                    // where it holds each of its letters, and HOME
                    // ("{HOME,X}=/tmp", which changes where the folder is)
                    // where it holds each of those.
                    const auto holdsLetters = [&given](const char* letters) {
                        for (const char* letter = letters; *letter; ++letter) {
                            if (!given.contains(QLatin1Char(*letter)))
                                return false;
                        }
                        return true;
                    };
                    if (braceExpands(given)) {
                        // A sequence of letters ("{O..Q}") gives each letter
                        // from its first to its last.
                        static const QRegularExpression sequence(
                            QStringLiteral("[{]([A-Za-z])[.][.]([A-Za-z])([.][.][-0-9]*)?[}]"));
                        for (QRegularExpressionMatchIterator ranges = sequence.globalMatch(QString(given));
                             ranges.hasNext();) {
                            const QRegularExpressionMatch range = ranges.next();
                            const char16_t first = range.captured(1).at(0).unicode();
                            const char16_t last = range.captured(2).at(0).unicode();
                            for (char16_t letter = std::min(first, last); letter <= std::max(first, last); ++letter)
                                given += QChar(letter);
                        }
                        if (holdsLetters("PATH"))
                            set = false;
                        if (holdsLetters("HOME"))
                            hazard();
                    } else if (const QString spelled = ansiQuotesSpell(given.left(given.indexOf(QLatin1Char('='))));
                               opaque(spelled.isNull() ? given.left(given.indexOf(QLatin1Char('=')))
                                                       : QLatin1Char('\'') + spelled + QLatin1Char('\'')))
                        set = false;
                    // Arithmetic may read any name with that start.
                    else if (!start.isEmpty() && command != QLatin1String("unset"))
                        unsafeNames << start + QLatin1Char('*');
                }
            }
            if (command == QLatin1String("alias")) {
                for (qsizetype w = 1; w < words.size(); ++w) {
                    const QString& raw = words.at(w).raw;
                    if (reliedNames().contains(QStringView(raw).left(raw.indexOf(QLatin1Char('=')))))
                        hazard();
                    const QString& definition = words.at(w).value;
                    if (definition.indexOf(QLatin1Char('=')) > 0) {
                        const QString defined = definition.left(definition.indexOf(QLatin1Char('=')));
                        aliases.insert(defined, definition.mid(definition.indexOf(QLatin1Char('=')) + 1));
                        // The DEBUG handler runs this text from here on
                        // (which the reader does not follow).
                        if (!debugHandler.isEmpty() && debugWords.contains(defined)) {
                            set = false;
                            if (hazardLine == 0)
                                hazardLine = debugLine;
                        }
                    }
                }
            }
            // The arguments of let are arithmetic.
            if (command == QLatin1String("let")) {
                for (qsizetype w = 1; w < words.size(); ++w)
                    checkArithmetic(words.at(w).raw);
            }
            // So are the operands of "-eq" and its kind in "[[ ]]": a name
            // there is evaluated as arithmetic, and so its value.
            if (command == QLatin1String("[[")) {
                static const QStringList comparing = { QStringLiteral("-eq"), QStringLiteral("-ne"),
                    QStringLiteral("-lt"), QStringLiteral("-le"), QStringLiteral("-gt"), QStringLiteral("-ge") };
                for (qsizetype w = name + 1; w + 1 < words.size(); ++w) {
                    // (An operand in $'...' is read as possibly naming
                    // more than PATH.)
                    if (comparing.contains(words.at(w).raw)) {
                        const QString operands = words.at(w - 1).raw + QLatin1Char(' ') + words.at(w + 1).raw;
                        checkArithmetic(operands, !operands.contains(QLatin1String("$'")));
                    }
                }
            }
            // Names whose value arithmetic may not read: an assignment of
            // text that assigns or names such a variable, a name given to a
            // command that assigns it.
            for (qsizetype w = 0; w < words.size(); ++w) {
                const ShellWord& word = words.at(w);
                // The word assigns its value (raw: as written) to the name,
                // plainly or as an element: what a body assigns, and, for an
                // integer name, arithmetic (an expansion may give any text,
                // but a path through HOME assigns nothing).
                const auto assignsValue = [&](const QString& assigned, const QString& raw) {
                    const bool expands = raw.contains(QLatin1Char('$')) || raw.contains(QLatin1Char('`'));
                    const QString value = textAfterFirst(word.value, QLatin1Char('='));
                    noteAssigned(assigned, command == QLatin1String("local") && w > name,
                        expands ? std::nullopt : std::optional(value));
                    if (mayBeInteger(assigned) && !isPathThroughHome(value, unsafeNames)
                        && ((expands && expandsBesidesArithmetic(raw)) || namesUnsafeVariable(value, unsafeNames)))
                        set = false;
                    // ("NAME=VALUE" before a command's name is no integer's
                    // value: bash takes it as text for that command, save
                    // where the command word is an alias or an expansion,
                    // which may leave no command.)
                    const bool forCommand = w < name && name < words.size() && !expanded(words.at(name))
                        && !aliases.contains(words.at(name).raw);
                    if (integerNames.contains(assigned) && !forCommand && !(localOutsideBody && w > name)
                        && (integerValueMayStop(value, raw) || namesRefusedValue(raw)))
                        mayStop();
                };
                if (isAssignmentWord(word.raw)) {
                    const qsizetype equals = word.raw.indexOf(QLatin1Char('='));
                    const QString assigned = word.raw.left(equals).remove(QLatin1Char('+'));
                    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]+$"));
                    if (surelyRuns && !inBody && !neverRuns && !(w < name && name < words.size()) && !localOutsideBody
                        && plainNumber.match(word.raw.mid(equals + 1)).hasMatch())
                        surelySet << assigned;
                    else
                        surelySet.removeAll(assigned);
                    // (What a $'...' there gives is read as bash reads it.)
                    const QString raw = word.raw.mid(equals + 1);
                    // An array's elements are words; what a "$(...)" among
                    // them runs is read as in a command word.
                    if (word.substitution && raw.startsWith(QLatin1Char('(')))
                        set = false;
                    if (givesInteger && w > name)
                        integerNames << assigned;
                    assignsValue(assigned, raw);
                    const QString value = textAfterFirst(word.value, QLatin1Char('='));
                    // (An integer holds a number once bash took its value.
                    // PATH and HOME, which each file has, keep the reading
                    // that marks them as what arithmetic may assign.)
                    const bool marked = assigned == QLatin1String("PATH") || assigned == QLatin1String("HOME");
                    if (!marked && integerNames.contains(assigned)) {
                        assignedText.remove(assigned);
                    } else if (!marked && !raw.startsWith(QLatin1Char('('))) {
                        const bool expands = raw.contains(QLatin1Char('$')) || raw.contains(QLatin1Char('`'));
                        const QString given = expands ? raw : value;
                        QString& kept = assignedText[assigned];
                        kept = word.raw.at(equals - 1) == QLatin1Char('+') ? kept + given : given;
                    }
                    const bool ansiQuoted = raw.contains(QLatin1String("$'"));
                    static const QRegularExpression elementValue(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\[(.*)\\]$"));
                    // (A "[" may be one that only a $'...' spells.)
                    const QString named = ansiQuoted && !value.contains(QLatin1Char('[')) ? ansiQuotesRead(raw) : value;
                    if (named.contains(QLatin1Char('['))) {
                        const QRegularExpressionMatch element = elementValue.match(named);
                        if (element.hasMatch() && subscriptIsArithmetic(element.captured(1))
                            && arithmeticMayStop(element.captured(1)))
                            stoppingNames << word.raw.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('+'));
                    }
                    if (value.contains(QLatin1Char('=')) || namesUnsafeVariable(value, unsafeNames)
                        || joinsExpansion(value)
                        || (ansiQuoted && (raw.contains(QLatin1Char('=')) || namesUnsafeVariable(raw, unsafeNames))))
                        unsafeNames << assigned;
                } else if (w > name && declaringCommands.contains(command) && isAssignmentWord(word.value)) {
                    // A quoted assignment ("declare -i 'n=1+'", "export \"n\"=1+")
                    // assigns as bash hands it over.
                    const QString assigned = word.value.left(word.value.indexOf(QLatin1Char('='))).remove(QLatin1Char('+'));
                    surelySet.removeAll(assigned);
                    if (givesInteger)
                        integerNames << assigned;
                    if (integerNames.contains(assigned) && !localOutsideBody
                        && integerValueMayStop(textAfterFirst(word.value, QLatin1Char('=')), textAfterFirst(word.raw, QLatin1Char('='))))
                        mayStop();
                } else if (w > 0 && namingCommands.contains(command) && plainName.match(word.raw).hasMatch()) {
                    // (What read gives from /dev/null, nothing, names and
                    // assigns nothing where arithmetic evaluates it.)
                    if (command == QLatin1String("read") && readsNothing(line, c))
                        assignedText.insert(word.raw, QString());
                    else
                        unsafeNames << word.raw;
                } else {
                    // "n[0]=VALUE" for an integer n: the value is arithmetic.
                    static const QRegularExpression element(
                        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\[[^]]*\\]\\+?=(.*)$"));
                    if (word.raw.contains(QLatin1Char('['))) {
                        const QRegularExpressionMatch match = element.match(word.raw);
                        if (match.hasMatch()) {
                            surelySet.removeAll(match.captured(1));
                            assignsValue(match.captured(1), match.captured(2));
                        }
                    }
                }
                if (givesInteger && w > name
                    && !isAssignmentWord(word.raw) && plainName.match(word.raw).hasMatch())
                    integerNames << word.raw;
                if (command == QLatin1String("local") && w > name && plainName.match(word.raw).hasMatch())
                    noteAssigned(word.raw, true, std::nullopt);
                // "${NAME=VALUE}" and "${NAME:=VALUE}" assign VALUE where NAME
                // is unset (or empty).
                static const QRegularExpression defaultAssignment(
                    QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*):?="));
                if (word.raw.contains(QStringView(u"${"))) {
                    for (QRegularExpressionMatchIterator defaults = defaultAssignment.globalMatch(word.raw);
                         defaults.hasNext();) {
                        const QRegularExpressionMatch match = defaults.next();
                        const QString rest = word.raw.mid(match.capturedEnd());
                        if (rest.contains(QLatin1Char('=')) || namesUnsafeVariable(rest, unsafeNames))
                            unsafeNames << match.captured(1);
                        // (An integer name's default is its value, up to the
                        // first "}": one that holds another "${...}" holds a "$".)
                        const QString given = rest.left(rest.indexOf(QLatin1Char('}')));
                        const bool holdsNumber = surelySet.contains(match.captured(1)) && !inBody && !sourcedBefore
                            && debugHandler.isEmpty();
                        if (integerNames.contains(match.captured(1)) && !holdsNumber
                            && integerValueMayStop(given, given))
                            mayStop();
                    }
                }
            }
            static const QStringList keepingSet = { QStringLiteral(":"), QStringLiteral("true"),
                QStringLiteral("declare"), QStringLiteral("typeset"), QStringLiteral("export"),
                QStringLiteral("readonly") };
            if (name < words.size()
                && (!keepingSet.contains(command) || functions.contains(command)
                    || aliases.contains(words.at(name).raw)))
                surelySet.clear();
            // What read and mapfile assign where no name is given.
            if (command == QLatin1String("read"))
                unsafeNames << QStringLiteral("REPLY");
            if (command == QLatin1String("mapfile") || command == QLatin1String("readarray"))
                unsafeNames << QStringLiteral("MAPFILE");
            for (const ShellWord& word : words) {
                // (Element 0 of a plain variable is the variable: "HOME[0]=...".)
                if (word.raw == QLatin1String("HOME") || word.raw.startsWith(QLatin1String("HOME="))
                    || word.raw.startsWith(QLatin1String("HOME+=")) || word.raw.startsWith(QLatin1String("HOME[")))
                    hazard();
            }
            // What may take the folder off the path (or do anything).
            // (mapfile's "-C" runs its text as eval does, also where
            // "command" or "builtin" runs mapfile.)
            static const QRegularExpression callback(QStringLiteral("^-[A-Za-z]*C"));
            const auto isMapfile = [](const QString& word) {
                return word == QLatin1String("mapfile") || word == QLatin1String("readarray");
            };
            qsizetype mapfileAt = isMapfile(command) ? name : -1;
            if (mapfileAt < 0 && (command == QLatin1String("command") || command == QLatin1String("builtin"))) {
                for (qsizetype w = name + 1; w < words.size() && mapfileAt < 0; ++w) {
                    if (isMapfile(words.at(w).value))
                        mapfileAt = w;
                }
            }
            const bool runsCallback = mapfileAt >= 0
                && std::any_of(words.cbegin() + mapfileAt + 1, words.cend(),
                    [](const ShellWord& word) { return callback.match(word.value).hasMatch(); });
            if (command == QLatin1String(".") || command == QLatin1String("source")
                || command == QLatin1String("eval") || runsCallback) {
                set = false;
                sourcedBefore = true;
                // (It may have given PS4 a value that assigns.)
                assigningTracePrompt = true;
            }
            for (qsizetype w = forOneCommand ? name : 0; w < words.size(); ++w) {
                const ShellWord& word = words.at(w);
                // An element of PATH assigned or unset ("PATH[0]=...", "unset
                // PATH[0]") may be element 0, which is PATH itself.
                const bool pathElement = word.raw.startsWith(QLatin1String("PATH["));
                if (command == QLatin1String("unset") && (word.raw == QLatin1String("PATH") || pathElement))
                    set = false;
                if (pathElement && word.raw.indexOf(QLatin1String("]="), 5) >= 0)
                    set = false;
                const std::optional<QString> value = pathAssignment(word);
                if (!value || word.raw.startsWith(QLatin1String("PATH+=")))
                    continue;
                const QStringList parts = pathParts(*value);
                if (word.substitution || !(namesFolder(parts) || parts.contains(QStringLiteral("${PATH}"))))
                    set = false;
            }
            // "PATH=..." or "export PATH=..." alone on its line, outside
            // every block, before any line the reader does not take as
            // harmless; "PATH=... command" sets it for that command only.
            const bool exported = words.size() == 2 && command == QLatin1String("export");
            if (hazardLine == 0 && clean && blocks.isEmpty() && (words.size() == 1 || exported)) {
                const ShellWord& assignment = words.at(exported ? 1 : 0);
                const std::optional<QString> value = pathAssignment(assignment);
                if (value && !assignment.substitution && namesFolder(pathParts(*value)))
                    set = true;
            }
            if (inBody) {
                inEachBody([&](ShellFunction& function) {
                    function.takesBack = function.takesBack || !set;
                    function.hazardous = function.hazardous || hazardLine != 0;
                });
                set = setBefore;
                hazardLine = hazardBefore;
            }
            // A PS4 whose expansion may assign (a substitution, arithmetic,
            // "${NAME=...}") is expanded at each command once tracing is on
            // (set -x, set -o xtrace, shopt -so xtrace): with both anywhere
            // in the file, in either order, any command after them may take
            // the entry back, and no block takes.
            static const QRegularExpression assigningPrompt(
                QStringLiteral("\\$\\(|`|\\$\\[|\\$\\{[^}]*(=|:[^-+?=}]|\\[[^\\]]*[^\\]0-9])"));
            // So is a PS4 given text the reader cannot see: through an
            // expansion where it is assigned, by read, mapfile, printf -v,
            // getopts, a for loop (above) or "${PS4:=...}"; and tracing
            // turned on by set or shopt with an option through an expansion
            // ("set -$o").
            bool afterOptions = false;
            // A quoted word is read as its text without the quotes ("'-x'",
            // "\"PS4=...\""): bash removes them before the command sees it.
            for (qsizetype w = 0; w < words.size(); ++w) {
                const QString& raw = words.at(w).raw;
                const QString bare = withoutQuotes(raw);
                if (bare.startsWith(QLatin1String("PS4=")) || bare.startsWith(QLatin1String("PS4+="))) {
                    if (assigningPrompt.match(bare.section(QLatin1Char('='), 1)).hasMatch()
                        || expandsWhereWritten(raw.section(QLatin1Char('='), 1)))
                        assigningTracePrompt = true;
                } else if (bare == QLatin1String("--") || bare == QLatin1String("-")) {
                    afterOptions = true;
                } else if (!bare.startsWith(QLatin1String("--"))
                    && (command == QLatin1String("set") || command == QLatin1String("shopt")
                        || command == QLatin1String("builtin") || command == QLatin1String("command"))) {
                    const bool option = bare.startsWith(QLatin1Char('-'));
                    if (bare == QLatin1String("xtrace") || (option && bare.contains(QLatin1Char('x'))))
                        tracing = true;
                    // With the keyword option on, "export NAME=VALUE" and
                    // its kind assign nothing: no entry after it counts.
                    if (bare == QLatin1String("keyword") || (option && bare.contains(QLatin1Char('k'))))
                        hazard();
                    if (bare == QLatin1String("functrace") || bare == QLatin1String("extdebug")
                        || (option && bare.contains(QLatin1Char('T'))))
                        functionTrace = true;
                } else if (w > name && bare.startsWith(QLatin1Char('-')) && bare.contains(QLatin1Char('t'))
                    && (command == QLatin1String("declare") || command == QLatin1String("typeset"))) {
                    functionTrace = true;
                }
                if (raw.contains(QLatin1String("${PS4=")) || raw.contains(QLatin1String("${PS4:=")))
                    assigningTracePrompt = true;
                if (!afterOptions && w > name && (command == QLatin1String("set") || command == QLatin1String("shopt"))
                    && expandsWhereWritten(raw)) {
                    tracing = true;
                    functionTrace = true;
                    hazard();
                }
            }
            if (assigningTracePrompt && tracing) {
                set = false;
                hazard();
            }
        }
        checkArithmeticUpTo(line.commands.size());
        if (endsAt(line.commands.size(), line.commands.size() + 1))
            return endsShell();
    }
    // A block that the file does not close.
    if (!blocks.isEmpty())
        return unreadable();
    runDebugHandler();
    if (shellEnds)
        return endsShell();
    if (deadLine && !set)
        *deadLine = hazardLine;
    return set;
}

bool shellStartupTextHasEntry(
    const QString& text, const ShellPathEntry& entry, AsdfManagedShell shell, bool interactiveOnly)
{
    if (shell == AsdfManagedShell::fish || shell == AsdfManagedShell::powershell || entry.folders.isEmpty())
        return startupTextHasMarker(text, entry.markers);
    return posixStartupTextPutsFolderOnPath(text, entry.folders, nullptr, interactiveOnly);
}

} // namespace corvane::workspace
