/*
 * Puts together two bash scripts as text; nothing runs here. The Android script consists of
 * variable assignments, then function definitions, then a main part that calls them, with the
 * download command and the package list set in for placeholders. The Xcode script is one template
 * filled with quoted words, behind a search path line and the function for root calls. Both stop
 * at the first unhandled failure, so a step that may fail without ending the set-up carries "||
 * true".
 */
#include "developer_mobile_setup_scripts.h"

#include "install_script_parts.h"
#include "shell_path_block_script.h"

#include "workspace/process/elevated_script.h"
#include "workspace/process/homebrew_shell.h"
#include "workspace/process/shell_word.h"

#include "core/shell_quote.h"

#include <QStringList>

namespace corvane::workspace {

namespace {

using core::shellQuote;

// The ids contain ";", which would end a shell command, so they reach the script in double quotes.
// The system image is not listed here because its id depends on the processor; the main part adds
// it as the last argument.
const QStringList androidPackages = {
    QStringLiteral("platform-tools"),
    QStringLiteral("tools"),
    QStringLiteral("build-tools;33.0.2"),
    QStringLiteral("build-tools;34.0.0"),
    QStringLiteral("build-tools;35.0.0"),
    QStringLiteral("build-tools;36.0.0"),
    QStringLiteral("platforms;android-33"),
    QStringLiteral("platforms;android-34"),
    QStringLiteral("platforms;android-35"),
    QStringLiteral("platforms;android-36"),
    QStringLiteral("ndk;27.0.12077973"),
    QStringLiteral("cmake;3.22.1"),
    QStringLiteral("emulator"),
};

// Each entry holds a blank and must stay one argument of "xcodes runtimes install", so the entries
// are quoted one by one.
const QStringList simulatorRuntimes = { QStringLiteral("iOS 26.5"), QStringLiteral("iOS 18.5") };

// Finds an SDK command-line tool ($2) in the SDK folder ($1).
const char* const findSdkToolFunction = R"SH(_cv_find_sdk_tool() {
  local sdk="$1" tool="$2" dir=""
  for dir in "$sdk/cmdline-tools/latest/bin" "$sdk/tools/bin" "$sdk"/cmdline-tools/*/bin; do
    [ -d "$dir" ] || continue
    if [ -e "$dir/$tool.bat" ]; then
      printf '%s\n' "$dir/$tool.bat"
      return 0
    fi
    if [ -e "$dir/$tool" ]; then
      printf '%s\n' "$dir/$tool"
      return 0
    fi
  done
  return 1
}
_cv_sdk_root() {
  if [ -n "${ANDROID_HOME:-}" ] && [ -d "$ANDROID_HOME" ]; then
    printf '%s\n' "$ANDROID_HOME"
  elif [ -n "${ANDROID_SDK_ROOT:-}" ] && [ -d "$ANDROID_SDK_ROOT" ]; then
    printf '%s\n' "$ANDROID_SDK_ROOT"
  else
    printf '%s\n' "$CV_DEFAULT_SDK"
  fi
}
)SH";

// Downloads, checks and unpacks the command-line tools unless sdkmanager is
// there; the temporary folder goes when the script exits.
const char* const ensureCommandLineToolsFunction = R"SH(_cv_ensure_cmdline_tools() {
  local sdk="$1" archive="" entry=""
  if _cv_find_sdk_tool "$sdk" sdkmanager >/dev/null; then
    return 0
  fi
  echo "Lade Android Command Line Tools..."
  mkdir -p "$sdk/cmdline-tools"
  CV_ANDROID_TMP="$(mktemp -d "${TMPDIR:-/tmp}/corvane-android-tools.XXXXXX")"
  trap 'rm -rf "$CV_ANDROID_TMP"' EXIT
  archive="$CV_ANDROID_TMP/cmdline-tools.zip"
  %DOWNLOAD%
  if ! _cv_sha256_matches "$archive" "$CV_CMDLINE_TOOLS_SHA256"; then
    echo "Android Command Line Tools verworfen: Prüfsumme des Downloads stimmt nicht."
    exit 1
  fi
  mkdir "$CV_ANDROID_TMP/unpacked"
  unzip -q -o "$archive" -d "$CV_ANDROID_TMP/unpacked"
  rm -rf "$sdk/cmdline-tools/latest"
  mkdir -p "$sdk/cmdline-tools/latest"
  local unpacked="$CV_ANDROID_TMP/unpacked"
  if [ -d "$unpacked/cmdline-tools" ]; then
    unpacked="$unpacked/cmdline-tools"
  fi
  for entry in "$unpacked"/* "$unpacked"/.[!.]*; do
    [ -e "$entry" ] || continue
    mv "$entry" "$sdk/cmdline-tools/latest/"
  done
  if ! _cv_find_sdk_tool "$sdk" sdkmanager >/dev/null; then
    echo "sdkmanager wurde nicht installiert"
    ls -la "$sdk/cmdline-tools/latest" "$sdk/cmdline-tools/latest/bin" >&2 || true
    exit 1
  fi
}
)SH";

// Quoting of the SDK folder for the start-up files of fish (inside single
// quotes only "\" and "'" are special) and of PowerShell (a single quote,
// typographic ones included, is doubled).
const char* const quoteFunctions = R"SH(_cv_fish_quote() {
  printf "'%s'" "$(printf '%s' "$1" | sed -e 's/\\/\\\\/g' -e "s/'/\\\\'/g")"
}
_cv_powershell_quote() {
  printf "'%s'" "$(printf '%s' "$1" | sed -e "s/'/''/g" -e "s/‘/‘‘/g" -e "s/’/’’/g" -e "s/‚/‚‚/g" -e "s/‛/‛‛/g")"
}
)SH";

// Exports the SDK for the rest of the script and writes the environment
// block once into the start-up files of the user's default shell, as the
// PATH steps choose them. The SDK folder goes into the block as a quoted
// word of that shell: a "$" or "`" in it must not expand at every shell
// start.
const char* const configureEnvironmentFunction = R"SH(_cv_configure_android_env() {
  local sdk="$1"
  export ANDROID_HOME="$sdk"
  export ANDROID_SDK_ROOT="$sdk"
  export PATH="$sdk/emulator:$sdk/platform-tools:$sdk/cmdline-tools/latest/bin:$PATH"
  CV_ANDROID_SH="$(_cv_single_quote "$sdk")"
  CV_ANDROID_SH_PATH="$(_cv_single_quote "$sdk/emulator:$sdk/platform-tools:$sdk/cmdline-tools/latest/bin:")"
  CV_ANDROID_FISH="$(_cv_fish_quote "$sdk")"
  CV_ANDROID_FISH_EMULATOR="$(_cv_fish_quote "$sdk/emulator")"
  CV_ANDROID_FISH_PLATFORM_TOOLS="$(_cv_fish_quote "$sdk/platform-tools")"
  CV_ANDROID_FISH_TOOLS="$(_cv_fish_quote "$sdk/cmdline-tools/latest/bin")"
  CV_ANDROID_PS="$(_cv_powershell_quote "$sdk")"
  CV_ANDROID_PS_PATH="$(_cv_powershell_quote "$sdk/emulator") + [IO.Path]::PathSeparator + $(_cv_powershell_quote "$sdk/platform-tools") + [IO.Path]::PathSeparator + $(_cv_powershell_quote "$sdk/cmdline-tools/latest/bin")"
  _cv_android_ensure_shell_env
}
)SH";

// The environment block in each shell's syntax, between the marker lines.
ShellPathBlockScript::Definition androidEnvironmentBlock()
{
    // The block lines are shell words that the script evaluates while it runs, not finished text.
    // The marker lines are quoted so that their "#" does not start a comment in the script itself.
    const QString begin = shellQuote(QStringLiteral("# BEGIN corvane android-sdk"));
    const QString end = shellQuote(QStringLiteral("# END corvane android-sdk"));
    // Only the variable expands when the script runs; the escaped "\$PATH" is left for fish to
    // read at its start. The "contains" test keeps a nested fish, which inherits PATH and reads
    // the file again, from adding the folder twice.
    const auto fishPrepend = [](const QString& variable) {
        return QStringLiteral("\"contains -- $%1 \\$PATH; or set -gx --prepend PATH $%1\"").arg(variable);
    };
    ShellPathBlockScript::Definition definition;
    definition.functionName = QStringLiteral("_cv_android_ensure_shell_env");
    definition.subject = QStringLiteral("Android SDK");
    // The same text as the begin line, without the shell quoting; the two have to be changed
    // together.
    definition.markers = { QStringLiteral("# BEGIN corvane android-sdk") };
    // The PATH word joins a double-quoted and a single-quoted piece: the first expands now, the
    // second stays as it is. With the SDK in /sdk the written line is export
    // PATH='/sdk/emulator:/sdk/platform-tools:/sdk/cmdline-tools/latest/bin:'"$PATH", so the
    // user's PATH is read anew at each shell start. The colon that separates the two is already
    // inside the quoted folders.
    definition.posixBlock = { begin, QStringLiteral("\"export ANDROID_HOME=$CV_ANDROID_SH\""),
        QStringLiteral("\"export ANDROID_SDK_ROOT=$CV_ANDROID_SH\""),
        QStringLiteral("\"export PATH=$CV_ANDROID_SH_PATH\"'\"$PATH\"'"), end };
    // Prepended last to first, so that the emulator's folder comes first.
    definition.fishBlock = { begin, QStringLiteral("\"set -gx ANDROID_HOME $CV_ANDROID_FISH\""),
        QStringLiteral("\"set -gx ANDROID_SDK_ROOT $CV_ANDROID_FISH\""),
        fishPrepend(QStringLiteral("CV_ANDROID_FISH_TOOLS")),
        fishPrepend(QStringLiteral("CV_ANDROID_FISH_PLATFORM_TOOLS")),
        fishPrepend(QStringLiteral("CV_ANDROID_FISH_EMULATOR")), end };
    // "\$env:" stays literal for PowerShell. CV_ANDROID_PS_PATH is not one string but an
    // expression of three quoted folders joined with "+", which is why the line can go on with
    // another "+" and why the path separator is chosen when PowerShell starts.
    definition.powershellBlock = { begin, QStringLiteral("\"\\$env:ANDROID_HOME = $CV_ANDROID_PS\""),
        QStringLiteral("\"\\$env:ANDROID_SDK_ROOT = $CV_ANDROID_PS\""),
        QStringLiteral("\"\\$env:PATH = $CV_ANDROID_PS_PATH + [IO.Path]::PathSeparator + \\$env:PATH\""), end };
    return definition;
}

// Creates the default emulator at most once and never ends the script: a missing avdmanager or
// emulator, or an existing device, returns 0, and a failed creation is ignored. The existing names
// are compared as whole lines and plain text, so a longer name that merely contains this one does
// not count. "echo no" answers avdmanager's question about a custom hardware profile, which would
// otherwise wait for input.
const char* const defaultEmulatorFunction = R"SH(_cv_create_default_avd() {
  local sdk="$1" abi="$2" avdmanager="" emulator_bin=""
  if ! avdmanager="$(_cv_find_sdk_tool "$sdk" avdmanager)"; then
    echo "avdmanager nicht gefunden, überspringe AVD-Erstellung"
    return 0
  fi
  emulator_bin="$sdk/emulator/emulator"
  if [ ! -x "$emulator_bin" ] && [ ! -e "$emulator_bin" ]; then
    echo "Emulator-Binary nicht gefunden, überspringe AVD-Erstellung"
    return 0
  fi
  if "$emulator_bin" -list-avds 2>/dev/null | grep -qxF -- "$CV_AVD_NAME"; then
    echo "AVD $CV_AVD_NAME existiert bereits"
    return 0
  fi
  echo "Erstelle Android-Emulator $CV_AVD_NAME..."
  echo no | "$avdmanager" create avd -n "$CV_AVD_NAME" -k "system-images;android-35;google_apis;$abi" -d pixel || true
}
)SH";

// The order matters: Java goes onto PATH before sdkmanager, a Java program, is run; the
// command-line tools are there before sdkmanager is looked up; and the packages are installed
// before an emulator is created from the system image. On arm64 CV_ABI is arm64-v8a, so both the
// install and the emulator name "system-images;android-35;google_apis;arm64-v8a". "yes" is cut off
// when sdkmanager stops reading, which pipefail reports as a failure, hence the "|| true" there.
// The closing adb call makes the script fail if platform-tools is unusable.
const char* const androidMainPart = R"SH(case "$(uname -m)" in
  x86_64|amd64) CV_ABI=x86_64 ;;
  arm64|aarch64) CV_ABI=arm64-v8a ;;
  *)
    echo "Unbekannte Architektur, verwende x86_64"
    CV_ABI=x86_64
    ;;
esac
CV_SDK="$(_cv_sdk_root)"
mkdir -p "$CV_SDK"
CV_JAVA_HOME="$(_cv_java_home)"
if [ -n "$CV_JAVA_HOME" ]; then
  export JAVA_HOME="$CV_JAVA_HOME"
  export PATH="$JAVA_HOME/bin:$PATH"
fi
_cv_ensure_cmdline_tools "$CV_SDK"
_cv_configure_android_env "$CV_SDK"
CV_SDKMANAGER="$(_cv_find_sdk_tool "$CV_SDK" sdkmanager)"
echo "Akzeptiere Android SDK Lizenzen..."
yes | "$CV_SDKMANAGER" --licenses >/dev/null 2>&1 || true
echo "Installiere Android SDK Pakete..."
"$CV_SDKMANAGER" --install \
%PACKAGES%
  "system-images;android-35;google_apis;$CV_ABI"
_cv_create_default_avd "$CV_SDK" "$CV_ABI"
echo "Android SDK bereit unter $CV_SDK"
"$CV_SDK/platform-tools/adb" version
)SH";

// Builds the shell function that prints the first existing Java folder: JAVA_HOME, then asdf's,
// then the given folders in order. When none exists it prints nothing and still returns 0, so the
// assignment in the main part yields an empty text instead of ending the script, and JAVA_HOME is
// left alone.
QString javaHomeFunction(const QStringList& folders, const core::SystemPaths& paths)
{
    QString candidates;
    // Every folder brings its own leading blank, because the template has "in%1" without one. An
    // empty list leaves "for candidate in;", which bash accepts as a loop without a pass. Quoting
    // keeps a folder such as "/Applications/Android Studio.app/..." one word.
    for (const QString& folder : folders)
        candidates += QLatin1Char(' ') + shellQuote(paths.path(folder));
    // Only "%1" is a place marker for arg; the "%s" of printf has no digit after the percent sign
    // and passes through unchanged.
    return QStringLiteral("_cv_java_home() {\n"
                          "  local candidate=\"\"\n"
                          "  if [ -n \"${JAVA_HOME:-}\" ] && [ -d \"$JAVA_HOME\" ]; then\n"
                          "    printf '%s\\n' \"$JAVA_HOME\"\n"
                          "    return 0\n"
                          "  fi\n"
                          "  if command -v asdf >/dev/null 2>&1; then\n"
                          "    candidate=\"$(asdf where java 2>/dev/null || true)\"\n"
                          "    if [ -n \"$candidate\" ] && [ -d \"$candidate\" ]; then\n"
                          "      printf '%s\\n' \"$candidate\"\n"
                          "      return 0\n"
                          "    fi\n"
                          "  fi\n"
                          "  for candidate in%1; do\n"
                          "    if [ -d \"$candidate\" ]; then\n"
                          "      printf '%s\\n' \"$candidate\"\n"
                          "      return 0\n"
                          "    fi\n"
                          "  done\n"
                          "}\n")
        .arg(candidates);
}

} // namespace

QString DeveloperMobileSetupScripts::androidSdkPackagesScript()
{
    QStringList lines;
    for (const QString& package : androidPackages)
        lines.append(QStringLiteral("  \"%1\" \\").arg(package));
    // There is no line break at the end, and the last line still ends in a backslash, so a further
    // argument must follow in the script; the main part supplies the system image. The list must
    // not be empty: a blank line there would end the sdkmanager command early.
    return lines.join(QLatin1Char('\n'));
}

QString DeveloperMobileSetupScripts::androidSdkBootstrapScript(
    const AndroidSources& sources, const core::SystemPaths& paths)
{
    // Accepts the repository with or without its final slash, so that the archive name can simply
    // be appended: ".../repository" and ".../repository/" give the same address.
    QString repository = sources.repositoryUrl;
    if (!repository.endsWith(QLatin1Char('/')))
        repository += QLatin1Char('/');
    QString script = QStringLiteral("set -euo pipefail\n");
    script += QStringLiteral("CV_AVD_NAME=%1\n").arg(shellQuote(defaultAvdName));
    script += QStringLiteral("CV_CMDLINE_TOOLS_URL=%1\n").arg(shellQuote(repository + sources.commandLineToolsArchive));
    // Shell text: "${HOME}" expands when the script runs.
    script += QStringLiteral("CV_DEFAULT_SDK=\"%1\"\n").arg(sources.defaultSdkFolder);
    // sha256sum and shasum print lower-case digits and the script compares plain text, so a digest
    // given in upper case would never match without this.
    script += QStringLiteral("CV_CMDLINE_TOOLS_SHA256=%1\n").arg(shellQuote(sources.commandLineToolsSha256.toLower()));
    // The function definitions may stand in any order among themselves, since bash looks a
    // function up when it is called, but all of them must come before the main part, which starts
    // calling at once.
    script += InstallScriptParts::sha256Function();
    script += InstallScriptParts::singleQuoteFunction();
    script += QString::fromUtf8(findSdkToolFunction);
    script += javaHomeFunction(sources.javaHomes, paths);
    // The download command refers to the address and the archive by double-quoted variables, so
    // their values are never read as shell code. The placeholder has to be replaced here, as bash
    // would otherwise try to run "%DOWNLOAD%" as a command.
    script += QString::fromUtf8(ensureCommandLineToolsFunction)
                  .replace(QStringLiteral("%DOWNLOAD%"),
                      InstallScriptParts::httpsDownload(
                          QStringLiteral("\"$CV_CMDLINE_TOOLS_URL\""), QStringLiteral("\"$archive\"")));
    script += QString::fromUtf8(quoteFunctions);
    // Supplies _cv_android_ensure_shell_env, which the configure function calls as its last step.
    // The block's words read the CV_ANDROID_ variables that function sets, so it must not be
    // called before they are set.
    script += ShellPathBlockScript::functions(androidEnvironmentBlock(), paths);
    script += QString::fromUtf8(configureEnvironmentFunction);
    script += QString::fromUtf8(defaultEmulatorFunction);
    script += QString::fromUtf8(androidMainPart).replace(QStringLiteral("%PACKAGES%"), androidSdkPackagesScript());
    return script;
}

QString DeveloperMobileSetupScripts::xcodeSetupScript(const HomebrewShell& homebrew, const core::SystemPaths& paths)
{
    const QString developer = shellQuote(paths.path(QStringLiteral("/Applications/Xcode.app/Contents/Developer")));
    // What runs through sudo is named by its system path: sudo without
    // secure_path (macOS's) would search the user's PATH, Homebrew first.
    const auto systemWord = [&paths](const QString& absolutePath) { return shellWord(paths.path(absolutePath)); };
    // Like the Java folders, each runtime carries a leading blank for "in%3", which gives two loop
    // passes, one for iOS 26.5 and one for iOS 18.5.
    QString runtimes;
    for (const QString& runtime : simulatorRuntimes)
        runtimes += QLatin1Char(' ') + shellQuote(runtime);
    QString script = QStringLiteral("set -euo pipefail\n");
    script += homebrew.macOsSearchPathLine() + QLatin1Char('\n');
    // A root call starts from an empty environment with the system's search
    // path, so that root's programs read nothing of the user's and find
    // nothing of Homebrew's.
    script += ElevatedScript::rootCallFunction(paths, core::Platform::macOs, ElevatedScript::Password::mayAsk);
    // Xcode is fetched only when its developer folder is missing; one already there is kept
    // without comparing its version. The install is tried again without "--update" if the first
    // call fails. "xcodes select" may fail because the next test reads the folder actually
    // selected and sets it through a root call only if it differs, which spares a password
    // question. Licence, first launch and runtimes may fail too, but a missing or failing
    // xcodebuild ends the script.
    script += QStringLiteral(
        "if ! command -v brew >/dev/null 2>&1; then\n"
        "  echo \"Homebrew wird benötigt\"\n"
        "  exit 1\n"
        "fi\n"
        "brew tap xcodesorg/made\n"
        "brew install xcodes aria2 cocoapods\n"
        "if ! command -v xcodes >/dev/null 2>&1; then\n"
        "  echo \"xcodes CLI nicht gefunden\"\n"
        "  exit 1\n"
        "fi\n"
        "CV_XCODE_VERSION=%1\n"
        "CV_XCODE_DEVELOPER=%2\n"
        "if [ ! -d \"$CV_XCODE_DEVELOPER\" ]; then\n"
        "  echo \"Installiere Xcode $CV_XCODE_VERSION über xcodes (Apple-ID kann abgefragt werden)...\"\n"
        "  xcodes install \"$CV_XCODE_VERSION\" --update || xcodes install \"$CV_XCODE_VERSION\"\n"
        "fi\n"
        "xcodes select \"$CV_XCODE_VERSION\" || true\n"
        "if [ -d \"$CV_XCODE_DEVELOPER\" ] && [ \"$(xcode-select -p 2>/dev/null || true)\" != \"$CV_XCODE_DEVELOPER\" "
        "]; "
        "then\n"
        "  echo \"Setze xcode-select auf $CV_XCODE_DEVELOPER (Administratorpasswort kann abgefragt werden)...\"\n"
        "  %4 %5 -s \"$CV_XCODE_DEVELOPER\"\n"
        "fi\n"
        "if command -v xcodebuild >/dev/null 2>&1; then\n"
        "  %4 %6 -license accept || true\n"
        "  %4 %6 -runFirstLaunch || true\n"
        "  xcodebuild -version\n"
        "else\n"
        "  echo \"xcodebuild nicht gefunden nach Xcode-Installation\"\n"
        "  exit 1\n"
        "fi\n"
        "echo \"Installiere iOS Simulator-Runtimes...\"\n"
        "for runtime in%3; do\n"
        "  [ -n \"$runtime\" ] || continue\n"
        "  echo \"Runtime: $runtime\"\n"
        "  xcodes runtimes install \"$runtime\" || true\n"
        "done\n"
        "pod --version || true\n"
        "echo \"Xcode/iOS-Entwicklungsumgebung bereit\"\n")
                  .arg(shellQuote(xcodeVersion), developer, runtimes, QStringLiteral("corvane_root"),
                      systemWord(QStringLiteral("/usr/bin/xcode-select")),
                      systemWord(QStringLiteral("/usr/bin/xcodebuild")));
    return script;
}

} // namespace corvane::workspace
