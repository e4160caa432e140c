/*
 * Composes the bash code of a fake editor tool and installs it as the tool's default answer
 * through FakeTool::runs(). The code keeps its extensions in a file in the tool's state folder, so
 * an uninstall in one call shows in the next call's list. The chosen EditorRemoval decides which
 * uninstall code and which list failure are spliced in.
 */
#include "fake_editor_cli.h"

#include "fake_tool.h"
#include "fake_tool_kit.h"

#include "core/shell_quote.h"

namespace corvane::testing {

namespace {

QString removalCode(EditorRemoval removal)
{
    switch (removal) {
    case EditorRemoval::removes:
    case EditorRemoval::unreadableList:
        return QStringLiteral("kept=()\n"
                              "while IFS= read -r line; do\n"
                              "  case \"${line,,}\" in \"${id,,}\"@*) ;; *) kept+=(\"$line\") ;; esac\n"
                              "done < \"$list\"\n"
                              "{ for line in \"${kept[@]}\"; do printf '%s\\n' \"$line\"; done; } > \"$list\"\n"
                              "echo \"Extension '$id' was successfully uninstalled!\"\n");
    case EditorRemoval::lies:
        return QStringLiteral("echo \"Extension '$id' was successfully uninstalled!\"\n");
    case EditorRemoval::fails:
        return QStringLiteral("echo boom >&2\nexit 1\n");
    }
    return {};
}

} // namespace

FakeTool& addFakeEditorCli(FakeToolKit& kit, const QString& path, const QStringList& extensions, EditorRemoval removal)
{
    QString initial;
    // The last line needs its newline too: bash's read reports failure on an unterminated line and
    // the loops would skip it.
    for (const QString& extension : extensions)
        initial += extension + QLatin1Char('\n');
    // The exit comes before the listing loop, so nothing reaches standard output.
    const QString listFailure = removal == EditorRemoval::unreadableList
        ? QStringLiteral("    echo 'cannot read extensions.json' >&2\n    exit 1\n")
        : QString();
    // The file is filled only when missing, so a list emptied by removals stays empty. The
    // argument loop shifts by one even after a command: in "--list-extensions --show-versions" the
    // second word is first stored as the id, then still seen as an option. All three texts are
    // inserted by one arg() call, so a "%1" inside an extension's name is not replaced again.
    return kit.addTool(path).runs(QStringLiteral("list=\"$FAKE_TOOL_STATE/extensions\"\n"
                                                 "[ -e \"$list\" ] || printf '%s' %1 > \"$list\"\n"
                                                 "command='' id='' versions=0\n"
                                                 "while [ $# -gt 0 ]; do\n"
                                                 "  case \"$1\" in\n"
                                                 "    --list-extensions|--uninstall-extension) command=\"$1\"; "
                                                 "id=\"${2:-}\" ;;\n"
                                                 "    --show-versions) versions=1 ;;\n"
                                                 "  esac\n"
                                                 "  shift\n"
                                                 "done\n"
                                                 "case \"$command\" in\n"
                                                 "  --list-extensions)\n"
                                                 "%3"
                                                 "    while IFS= read -r line; do\n"
                                                 "      if [ \"$versions\" = 1 ]; then printf '%s\\n' \"$line\"; "
                                                 "else printf '%s\\n' \"${line%%@*}\"; fi\n"
                                                 "    done < \"$list\" ;;\n"
                                                 "  --uninstall-extension)\n"
                                                 "%2"
                                                 "    ;;\n"
                                                 "esac\n")
                                      .arg(core::shellQuote(initial), removalCode(removal), listFailure));
}

} // namespace corvane::testing
