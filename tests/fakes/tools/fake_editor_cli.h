#pragma once

#include <QString>
#include <QStringList>

namespace corvane::testing {

class FakeTool;
class FakeToolKit;

// What a fake editor's "--uninstall-extension ID" does: removes the
// extension and says so; says so and keeps it (exit code 0); or fails
// (exit code 1, "boom" on standard error). unreadableList: it removes the
// extension, and its list cannot be read ("--list-extensions" fails).
enum class EditorRemoval { removes, lies, fails, unreadableList };

// A fake editor command-line tool (code, cursor, code-server) that keeps its
// extension list ("id@version" lines) between calls: "--list-extensions"
// prints the ids, with "--show-versions" the lines themselves. Options
// before the command (such as "--extensions-dir DIR") change nothing.
FakeTool& addFakeEditorCli(FakeToolKit& kit, const QString& path, const QStringList& extensions, EditorRemoval removal);

} // namespace corvane::testing
