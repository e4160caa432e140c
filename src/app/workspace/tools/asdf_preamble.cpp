/*
 * Builds the script head as text in an order that matters: the Homebrew environment comes before
 * the lines that call brew, and the prefix lookup after the optional install, so that a newly
 * installed asdf is found too.
 */
#include "asdf_preamble.h"

#include "workspace/process/install_lock_script.h"

#include <utility>

namespace corvane::workspace {

AsdfPreamble::AsdfPreamble(HomebrewShell homebrew)
    : m_homebrew(std::move(homebrew))
{
}

QString AsdfPreamble::script(MissingAsdf missingAsdf) const
{
    QString text = QStringLiteral("export ASDF_DATA_DIR=\"${ASDF_DATA_DIR:-$HOME/.asdf}\"\n"
                                  "export PATH=\"$ASDF_DATA_DIR/bin:$ASDF_DATA_DIR/shims:$PATH\"\n");
    text += m_homebrew.environmentLine() + QLatin1Char('\n');
    text += InstallLockScript::function(installLockFunctionName, QStringLiteral("asdf-install.lock"));
    if (missingAsdf == MissingAsdf::installWithHomebrew)
        text += QStringLiteral("command -v asdf >/dev/null 2>&1 || brew install asdf\n");
    // Without brew or its asdf the prefix is empty, and the test then leaves PATH as it is.
    text += QStringLiteral("_cv_asdf_prefix=\"$(brew --prefix asdf 2>/dev/null)\"\n"
                           "if [ -n \"$_cv_asdf_prefix\" ] && [ -d \"$_cv_asdf_prefix\" ]; then\n"
                           "  export PATH=\"$_cv_asdf_prefix/libexec/bin:$PATH\"\n"
                           "fi\n");
    return text;
}

} // namespace corvane::workspace
