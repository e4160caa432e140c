#include "shell_path_block_script.h"

#include "workspace/process/shell_word.h"
#include "workspace/tools/asdf_shell_configuration.h"
#include "workspace/tools/cv_cli_probe.h"

#include "core/shell_quote.h"

namespace corvane::workspace {

namespace {

// Prints each word on a line of its own.
QString printLines(const QStringList& words)
{
    return QStringLiteral("printf '%s\\n' ") + words.join(QLatin1Char(' '));
}

// A case pattern that matches a line holding one of the markers.
QString markerPattern(const QStringList& markers)
{
    QStringList patterns;
    for (const QString& marker : markers)
        patterns << QLatin1Char('*') + core::shellQuote(marker) + QLatin1Char('*');
    return patterns.join(QLatin1Char('|'));
}

// A new ~/.bash_profile: bash's login shells read it in place of
// ~/.profile, so it reads ~/.profile itself.
QStringList bashProfileReadingProfile()
{
    return ShellPathBlockScript::literalLines({
        QStringLiteral("# Login shells of bash read this file and skip ~/.profile, so it reads ~/.profile (Corvane)."),
        QStringLiteral("if [ -f \"$HOME/.profile\" ]; then"),
        QStringLiteral("  . \"$HOME/.profile\""),
        QStringLiteral("fi"),
    });
}

// A case pattern that matches a line beginning with one of the markers.
QString markerLinePattern(const QStringList& markers)
{
    QStringList patterns;
    for (const QString& marker : markers)
        patterns << core::shellQuote(marker) + QLatin1Char('*');
    return patterns.join(QLatin1Char('|'));
}

} // namespace

QStringList ShellPathBlockScript::literalLines(const QStringList& lines)
{
    QStringList words;
    for (const QString& line : lines)
        words << core::shellQuote(line);
    return words;
}

ShellPathBlockScript::Definition ShellPathBlockScript::cvCli()
{
    Definition definition;
    definition.functionName = QStringLiteral("_cv_cli_ensure_shell_path");
    definition.subject = QStringLiteral("cv CLI");
    definition.markers = CvCliProbe::shellPathMarkers();
    definition.posixBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\""),
    });
    definition.fishBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("if not contains \"$HOME/.local/bin\" $PATH"),
        QStringLiteral("    set -gx --prepend PATH \"$HOME/.local/bin\""),
        QStringLiteral("end"),
    });
    definition.powershellBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("$cvCliDir = Join-Path $HOME '.local/bin'"),
        QStringLiteral("$env:PATH = \"$cvCliDir\" + [IO.Path]::PathSeparator + $env:PATH"),
    });
    return definition;
}

ShellPathBlockScript::Definition ShellPathBlockScript::asdfShims()
{
    Definition definition;
    definition.functionName = QStringLiteral("_cv_asdf_ensure_shell_path");
    definition.subject = QStringLiteral("asdf shims");
    definition.markers = asdfShimsPathMarkers();
    definition.posixBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("export PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\""),
    });
    definition.fishBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("if test -z $ASDF_DATA_DIR"),
        QStringLiteral("    set _asdf_shims \"$HOME/.asdf/shims\""),
        QStringLiteral("else"),
        QStringLiteral("    set _asdf_shims \"$ASDF_DATA_DIR/shims\""),
        QStringLiteral("end"),
        QStringLiteral("if not contains $_asdf_shims $PATH"),
        QStringLiteral("    set -gx --prepend PATH $_asdf_shims"),
        QStringLiteral("end"),
        QStringLiteral("set --erase _asdf_shims"),
    });
    definition.powershellBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("if ($null -eq $env:ASDF_DATA_DIR -or $env:ASDF_DATA_DIR -eq '') {"),
        QStringLiteral("  if ($env:HOME) { $_asdf_shims = Join-Path $env:HOME '.asdf/shims' }"),
        QStringLiteral("  else { $_asdf_shims = Join-Path $env:USERPROFILE '.asdf\\shims' }"),
        QStringLiteral("} else {"),
        QStringLiteral("  $_asdf_shims = Join-Path $env:ASDF_DATA_DIR 'shims'"),
        QStringLiteral("}"),
        QStringLiteral("$env:PATH = \"$_asdf_shims\" + [IO.Path]::PathSeparator + $env:PATH"),
    });
    return definition;
}

QString ShellPathBlockScript::functions(const Definition& definition, const core::SystemPaths& paths)
{
    const QString& name = definition.functionName;
    const QString passwd = shellWord(paths.path(QStringLiteral("/etc/passwd")));
    const QString subject = definition.subject;
    const auto announce = [&subject](const QString& shell, const QString& files) {
        return QStringLiteral("echo %1").arg(
            core::shellQuote(QStringLiteral("Standard-Shell: %1 — trage %2 in %3 ein").arg(shell, subject, files)));
    };

    QString text;
    // The default shell: SHELL, else the account entry.
    text += name
        + QStringLiteral("_default_shell() {\n"
                         "  local shell_path=\"${SHELL:-}\" account=\"\" entry=\"\" line=\"\"\n"
                         "  if [ -z \"$shell_path\" ] && command -v getent >/dev/null 2>&1; then\n"
                         "    account=\"$(id -un 2>/dev/null || true)\"\n"
                         "    entry=\"$(getent passwd \"$account\" 2>/dev/null || true)\"\n"
                         "    [ -z \"$entry\" ] || shell_path=\"${entry##*:}\"\n"
                         "  fi\n"
                         "  if [ -z \"$shell_path\" ] && [ -r %1 ]; then\n"
                         "    [ -n \"$account\" ] || account=\"$(id -un 2>/dev/null || true)\"\n"
                         "    while IFS= read -r line; do\n"
                         "      if [ \"${line%%:*}\" = \"$account\" ]; then\n"
                         "        shell_path=\"${line##*:}\"\n"
                         "        break\n"
                         "      fi\n"
                         "    done < %1\n"
                         "  fi\n"
                         "  printf '%s\\n' \"$shell_path\"\n"
                         "}\n")
              .arg(passwd);
    // The app's own test reads the files by the same rules
    // (shellStartupTextHasEntry). Fish's and PowerShell's files: only the
    // part of a line before its comment (a "#" at the line's start or after
    // a blank) counts, where any marker that is not a comment is looked for;
    // a block's marker line counts when the line after it runs. The files of
    // bash, zsh and sh: only an assignment to PATH that names one of the
    // markers that are not comments counts, in the part of a line before its
    // comment, outside every block (a line with if, case, for, while, until,
    // select or braces, and what lies between such a line and its end), and
    // before the first line outside a block that begins with return or exit
    // (its number goes to <name>_dead_line, 0 when there is none).
    QStringList commentMarkers;
    QStringList otherMarkers;
    for (const QString& marker : definition.markers)
        (marker.startsWith(QLatin1Char('#')) ? commentMarkers : otherMarkers) << marker;
    const QString blockCase = commentMarkers.isEmpty()
        ? QString()
        : QStringLiteral("    case \"$trimmed\" in\n      %1) after_marker=1 ;;\n    esac\n")
              .arg(markerLinePattern(commentMarkers));
    const QString otherCase = otherMarkers.isEmpty()
        ? QString()
        : QStringLiteral("    case \"$command\" in\n      %1) return 0 ;;\n    esac\n")
              .arg(markerPattern(otherMarkers));
    text += name
        + QStringLiteral("_has_marker() {\n"
                         "  local line=\"\" trimmed=\"\" command=\"\" after_marker=0\n"
                         "  [ -f \"$1\" ] || return 1\n"
                         "  while IFS= read -r line || [ -n \"$line\" ]; do\n"
                         "    trimmed=\"${line#\"${line%%[![:space:]]*}\"}\"\n"
                         "    case \"$trimmed\" in\n"
                         "      '#'*) command=\"\" ;;\n"
                         "      *) command=\"${trimmed%%[[:space:]]#*}\" ;;\n"
                         "    esac\n"
                         "    [ \"$after_marker\" = 1 ] && [ -n \"$command\" ] && return 0\n"
                         "    after_marker=0\n"
                         "%1"
                         "%2"
                         "  done < \"$1\"\n"
                         "  return 1\n"
                         "}\n")
              .arg(blockCase, otherCase);
    const QString assignmentCase = otherMarkers.isEmpty()
        ? QString()
        : QStringLiteral("          case \"$command\" in\n"
                         "            %1) return 0 ;;\n"
                         "          esac\n")
              .arg(markerPattern(otherMarkers));
    text += name
        + QStringLiteral("_has_assignment() {\n"
                         "  local line=\"\" trimmed=\"\" command=\"\" word=\"\" depth=0 change=0 block=0 number=0\n"
                         "  local words\n"
                         "  %1_dead_line=0\n"
                         "  [ -f \"$1\" ] || return 1\n"
                         "  while IFS= read -r line || [ -n \"$line\" ]; do\n"
                         "    number=$((number + 1))\n"
                         "    trimmed=\"${line#\"${line%%[![:space:]]*}\"}\"\n"
                         "    case \"$trimmed\" in\n"
                         "      '#'*) command=\"\" ;;\n"
                         "      *) command=\"${trimmed%%[[:space:]]#*}\" ;;\n"
                         "    esac\n"
                         "    words=()\n"
                         "    IFS=$' \\t\\r\\v\\f;' read -r -a words <<< \"$command\"\n"
                         "    [ \"${#words[@]}\" -gt 0 ] || continue\n"
                         "    if [ \"$depth\" = 0 ]; then\n"
                         "      case \"${words[0]}\" in\n"
                         "        return|exit) %1_dead_line=\"$number\"; return 1 ;;\n"
                         "      esac\n"
                         "    fi\n"
                         "    change=0\n"
                         "    block=0\n"
                         "    for word in \"${words[@]}\"; do\n"
                         "      case \"$word\" in\n"
                         "        if|case|for|while|until|select|'{') change=$((change + 1)); block=1 ;;\n"
                         "        fi|esac|done|'}') change=$((change - 1)); block=1 ;;\n"
                         "      esac\n"
                         "    done\n"
                         "    if [ \"$depth\" = 0 ] && [ \"$block\" = 0 ]; then\n"
                         "      case \"${words[0]}\" in\n"
                         "        PATH=*) word=\"${words[0]}\" ;;\n"
                         "        export) word=\"${words[1]:-}\" ;;\n"
                         "        *) word=\"\" ;;\n"
                         "      esac\n"
                         "      case \"$word\" in\n"
                         "        PATH=*)\n"
                         "%2"
                         "          ;;\n"
                         "      esac\n"
                         "    fi\n"
                         "    depth=$((depth + change))\n"
                         "    [ \"$depth\" -ge 0 ] || depth=0\n"
                         "  done < \"$1\"\n"
                         "  return 1\n"
                         "}\n")
              .arg(name, assignmentCase);
    // A file of kind $2: an assignment for the POSIX shells where the
    // markers name a folder, else a marker.
    text += name
        + (otherMarkers.isEmpty()
                ? QStringLiteral("_has_entry() {\n  %1_dead_line=0\n  %1_has_marker \"$1\"\n}\n")
                : QStringLiteral("_has_entry() {\n"
                                 "  %1_dead_line=0\n"
                                 "  if [ \"${2:-posix}\" = posix ]; then\n"
                                 "    %1_has_assignment \"$1\"\n"
                                 "  else\n"
                                 "    %1_has_marker \"$1\"\n"
                                 "  fi\n"
                                 "}\n"))
              .arg(name);
    text += name + QStringLiteral("_block_posix() {\n  ") + printLines(definition.posixBlock) + QStringLiteral("\n}\n");
    text += name + QStringLiteral("_block_fish() {\n  ") + printLines(definition.fishBlock) + QStringLiteral("\n}\n");
    text += name + QStringLiteral("_block_powershell() {\n  ") + printLines(definition.powershellBlock)
        + QStringLiteral("\n}\n");
    // The start-up file bash reads at login: the first of ~/.bash_profile,
    // ~/.bash_login and ~/.profile that exists (bash reads only that one).
    // Only when none exists is ~/.bash_profile made, and it reads ~/.profile
    // (should that appear later): otherwise its mere presence would make
    // bash skip ~/.profile, where Debian and Ubuntu set PATH and read
    // ~/.bashrc.
    text += name
        + QStringLiteral("_bash_login_file() {\n"
                         "  local name\n"
                         "  for name in .bash_profile .bash_login .profile; do\n"
                         "    if [ -e \"$HOME/$name\" ]; then\n"
                         "      printf '%s\\n' \"$HOME/$name\"\n"
                         "      return 0\n"
                         "    fi\n"
                         "  done\n"
                         "  %1 > \"$HOME/.bash_profile\" || return 1\n"
                         "  printf '%s\\n' \"$HOME/.bash_profile\"\n"
                         "}\n")
              .arg(printLines(bashProfileReadingProfile()));
    // Appends the block of the kind ($2) to the file ($1) unless it has it.
    // Where the file returns or exits before its end, the block goes before
    // that line, where the shell runs it; the file is written in place (a
    // link stays a link, the mode stays).
    text += name
        + QStringLiteral("_append() {\n"
                         "  local file=\"$1\" line=\"\" index=0 dead=0\n"
                         "  local lines\n"
                         "  mkdir -p \"${file%/*}\" || return 1\n"
                         "  [ -e \"$file\" ] || : > \"$file\" || return 1\n"
                         "  if %1_has_entry \"$file\" \"$2\"; then\n"
                         "    echo %2\"$file\"\n"
                         "    return 0\n"
                         "  fi\n"
                         "  dead=\"${%1_dead_line:-0}\"\n"
                         "  if [ \"$dead\" -gt 0 ]; then\n"
                         "    lines=()\n"
                         "    while IFS= read -r line || [ -n \"$line\" ]; do\n"
                         "      lines[${#lines[@]}]=\"$line\"\n"
                         "    done < \"$file\" || return 1\n"
                         "    {\n"
                         "      while [ \"$index\" -lt $((dead - 1)) ]; do\n"
                         "        printf '%s\\n' \"${lines[index]}\"\n"
                         "        index=$((index + 1))\n"
                         "      done\n"
                         "      %1_block_\"$2\"\n"
                         "      printf '\\n'\n"
                         "      while [ \"$index\" -lt \"${#lines[@]}\" ]; do\n"
                         "        printf '%s\\n' \"${lines[index]}\"\n"
                         "        index=$((index + 1))\n"
                         "      done\n"
                         "    } > \"$file\" || return 1\n"
                         "  else\n"
                         "    { printf '\\n'; %1_block_\"$2\"; } >> \"$file\" || return 1\n"
                         "  fi\n"
                         "  echo %3\"$file\"%4\n"
                         "}\n")
              .arg(name, core::shellQuote(subject + QStringLiteral(" PATH bereits in ")),
                  core::shellQuote(subject + QStringLiteral(" PATH in ")),
                  core::shellQuote(QStringLiteral(" eingetragen")));
    text += name
        + QStringLiteral("() {\n"
                         "  local shell_path shell_name login_file\n"
                         "  shell_path=\"$(%1_default_shell)\"\n"
                         "  shell_name=\"$(printf '%s' \"${shell_path##*/}\" | tr '[:upper:]' '[:lower:]')\"\n"
                         "  shell_name=\"${shell_name%.exe}\"\n"
                         "  case \"$shell_name\" in\n"
                         "    *zsh*)\n"
                         "      %2\n"
                         "      %1_append \"$HOME/.zshrc\" posix ;;\n"
                         "    *fish*)\n"
                         "      %3\n"
                         "      %1_append \"$HOME/.config/fish/config.fish\" fish ;;\n"
                         "    *pwsh*|*powershell*)\n"
                         "      %4\n"
                         "      %1_append \"$HOME/.config/powershell/profile.ps1\" powershell ;;\n"
                         "    *bash*|'')\n"
                         "      login_file=\"$(%1_bash_login_file)\" || return 1\n"
                         "      echo %5\"~/${login_file##*/}\"%8\n"
                         "      %1_append \"$login_file\" posix && %1_append \"$HOME/.bashrc\" posix ;;\n"
                         "    *)\n"
                         "      echo %6\"$shell_name\"%7\n"
                         "      %1_append \"$HOME/.profile\" posix ;;\n"
                         "  esac\n"
                         "}\n")
              .arg(name, announce(QStringLiteral("zsh"), QStringLiteral("~/.zshrc")),
                  announce(QStringLiteral("fish"), QStringLiteral("config.fish")),
                  announce(QStringLiteral("PowerShell"), QStringLiteral("profile.ps1")),
                  core::shellQuote(QStringLiteral("Standard-Shell: bash — trage %1 in ").arg(subject)),
                  core::shellQuote(QStringLiteral("Standard-Shell: ")),
                  core::shellQuote(QStringLiteral(" — trage %1 in ~/.profile ein").arg(subject)),
                  core::shellQuote(QStringLiteral(" und ~/.bashrc ein")));
    return text;
}

} // namespace corvane::workspace
