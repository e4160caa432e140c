// LocalClientMessages reads a DeveloperToolStatus of the workspace service as
// it reads ToolStatusTexts.

#include "l10n/app_localizations.h"
#include "l10n/local_client_messages.h"
#include "support/test_environment.h"
#include "workspace/models/developer_tool_status.h"

#include <QtTest>

using namespace corvane;
using l10n::LocalClientMessages;

// Feeds a tool status with German labels through the conversion to ToolStatusTexts and then
// through the message functions with English texts, so a label passed on untranslated fails a
// comparison.
class TestToolStatusMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheToolStatus()
    {
        const auto english = l10n::lookupAppLocalizations(QStringLiteral("en"));
        workspace::DeveloperToolStatus::Fields fields;
        fields.name = QStringLiteral("Node.js");
        fields.executable = QStringLiteral("asdf-plugin-nodejs");
        fields.installed = true;
        fields.installLabel = QStringLiteral("Node.js aktualisieren");
        fields.versionLabel = QStringLiteral("3 Versionen installiert");
        fields.installHint = QStringLiteral("Hinweis");
        fields.infoText = QStringLiteral("Das asdf Plugin f\u00fcr Node.js");
        // The information text expected below ends in "nodejs", the spelling of this entry, while
        // the name field reads "Node.js".
        fields.metadata = { { QStringLiteral("pluginName"), QStringLiteral("nodejs") } };
        const workspace::DeveloperToolStatus status(fields);

        // This initialisation needs an implicit conversion, so the test stops compiling if that is
        // lost. The texts in the fields all differ, so two swapped ones fail the comparisons that
        // follow.
        const l10n::ToolStatusTexts texts = status;
        QCOMPARE(texts.name, fields.name);
        QCOMPARE(texts.executable, fields.executable);
        QCOMPARE(texts.installed, true);
        QCOMPARE(texts.installLabel, fields.installLabel);
        QCOMPARE(texts.versionLabel, fields.versionLabel);
        QCOMPARE(texts.installHint, fields.installHint);
        QCOMPARE(texts.infoText, fields.infoText);
        QCOMPARE(texts.metadata, fields.metadata);

        // The count has to survive the change of language: 3 in the German label, 3 in the English
        // one.
        QCOMPARE(
            LocalClientMessages::localizedToolVersionLabel(*english, status), QStringLiteral("3 versions installed"));
        QCOMPARE(LocalClientMessages::localizedToolInfoText(*english, status),
            QStringLiteral("This asdf plugin is required to install and manage tool versions for nodejs."));
        // The expected sentence shares nothing with the stored "Hinweis".
        QCOMPARE(LocalClientMessages::localizedToolInstallHint(*english, status),
            QStringLiteral("Required for backend services, build tools and AI CLIs"));
        QCOMPARE(LocalClientMessages::localizedToolInstallLabel(*english, status), QStringLiteral("Update"));
        // An installed tool whose label speaks of updating is not a start action.
        QVERIFY(!LocalClientMessages::toolIsStartAction(*english, status));

        // Without an information text the hint stands in.
        fields.infoText.reset();
        // The status above was built before the reset, so a new one is made from the changed
        // fields.
        QCOMPARE(LocalClientMessages::localizedToolInfoText(*english, workspace::DeveloperToolStatus(fields)),
            QStringLiteral("Required for backend services, build tools and AI CLIs"));
    }
};

CORVANE_TEST_MAIN(TestToolStatusMessages)
#include "tst_tool_status_messages.moc"
