// Reading backend answers: the error contract, the records and the helpers
// that build requests.

#include "core/json_format_error.h"
#include "core/ordered_json_object.h"
#include "session/authenticated_user.h"
#include "session/backend_answer.h"
#include "session/backend_path.h"
#include "session/backend_request_exception.h"
#include "session/user_organization.h"
#include "session/user_project.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

using namespace corvane::session;

namespace {

// Each slot hands literal JSON to the session's decoding code and compares either the decoded
// value or the kind of exception raised. Error statuses go through BackendAnswer::decode, which
// picks a message; well-formed objects go on to the fromJson functions of the user, organization
// and project records. The last slots take the opposite direction and check the text that goes
// into a request: an ordered JSON body and an escaped path segment. Slots share no state, so they
// can run alone or in any order, and a slot whose name ends in _data supplies the rows for the
// slot of the same name.
QJsonObject object(const char* json)
{
    // A literal that does not parse gives a null document and so an empty object. A typo in a
    // test's JSON therefore shows up as missing members, not as a parse error.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Qt Test finds the tests through the private slots. A slot with a matching _data slot runs once
// for each row, and QFETCH names must equal the column names.
class TestSessionRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the order of choice for an error's message: a text is taken as it is, a list
    // gives its first element, and everything else falls back to a sentence built from the status.
    void errorAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QTest::newRow("message text") << 403 << QByteArray(R"({"message":"Kein Zugriff."})") << "Kein Zugriff.";
        QTest::newRow("message list: first element")
            << 400 << QByteArray(R"({"message":["name must not be empty","slug is taken"]})")
            << "name must not be empty";
        // Inside a list a number is turned into text, so [42] gives "42". A bare number, as in the
        // next row, is not used and gives the fallback with status 400.
        QTest::newRow("message list of numbers") << 400 << QByteArray(R"({"message":[42]})") << "42";
        QTest::newRow("message number") << 400 << QByteArray(R"({"message":7})")
                                        << "Backend request failed with status 400.";
        QTest::newRow("empty message list")
            << 422 << QByteArray(R"({"message":[]})") << "Backend request failed with status 422.";
        // An empty body under an error status is not a parse error: it gives the fallback
        // sentence. A non-empty body that is not JSON behaves differently, as
        // answersOfTheWrongShape shows.
        QTest::newRow("empty body") << 502 << QByteArray() << "Backend request failed with status 502.";
        // The body is valid JSON but has no members to look a message up in, so the status alone
        // makes the text.
        QTest::newRow("list body") << 500 << QByteArray(R"(["x"])") << "Backend request failed with status 500.";
        QTest::newRow("no message member")
            << 404 << QByteArray(R"({"error":"Not Found"})") << "Backend request failed with status 404.";
    }

    void errorAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const BackendAnswer answer { status, body };
        try {
            answer.decode();
            // Reached when decode returns normally for an error status. The handler below takes
            // BackendRequestException alone, so a parser error escapes it and the row does not
            // pass.
            QFAIL("no error raised");
        } catch (const BackendRequestException& error) {
            QCOMPARE(error.message(), message);
            // The status travels with the exception, in contrast to the shape errors further down,
            // which carry none.
            QCOMPARE(error.statusCode(), std::optional<int>(status));
        }
    }

    void successAnswers()
    {
        // No content decodes to an empty optional, which callers can tell apart from a JSON value
        // such as null.
        QCOMPARE(BackendAnswer({ 204, {} }).decode(), std::nullopt);
        // A bare text or boolean at the top level is a valid answer; decode does not insist on an
        // object or a list.
        QCOMPARE(BackendAnswer({ 200, R"("text")" }).decode(), std::optional<QJsonValue>(QJsonValue("text")));
        QCOMPARE(BackendAnswer({ 200, "true" }).decode(), std::optional<QJsonValue>(QJsonValue(true)));
        QCOMPARE(BackendAnswer({ 201, R"({"a":1})" }).decodeObject(), object(R"({"a":1})"));
        QCOMPARE(BackendAnswer({ 200, "[1,2]" }).decodeList().size(), 2);
    }

    // Two exception types are kept apart here: BackendRequestException for valid JSON of another
    // shape than asked for, and JsonFormatError for a body that cannot be parsed.
    void answersOfTheWrongShape()
    {
        // A list or nothing where an object is expected: no status.
        for (const BackendAnswer& answer : { BackendAnswer { 200, "[]" }, BackendAnswer { 204, {} } }) {
            try {
                answer.decodeObject();
                QFAIL("no error raised");
            } catch (const BackendRequestException& error) {
                QCOMPARE(error.message(), QStringLiteral("Unexpected backend response."));
                // The answers had statuses 200 and 204, yet none is reported: the request itself
                // succeeded, so a status here would read like a refusal by the backend.
                QCOMPARE(error.statusCode(), std::nullopt);
            }
        }
        QVERIFY_THROWS_EXCEPTION(BackendRequestException, BackendAnswer({ 200, "{}" }).decodeList());
        // Not JSON at all: the parser's error, also for error statuses.
        QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, BackendAnswer({ 200, "<html>" }).decode());
        // Parsing comes before the status is turned into a message, so a plain-text 500 page
        // raises the parser's error and not "Backend request failed with status 500."
        QVERIFY_THROWS_EXCEPTION(
            corvane::core::JsonFormatError, BackendAnswer({ 500, "Internal Server Error" }).decode());
        // A complete value followed by more text is refused as a whole; the leading 1 is not
        // accepted on its own.
        QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, BackendAnswer({ 200, "1,2" }).decode());
    }

    void authenticatedUser()
    {
        // Both spellings of the avatar member are present with different values, which shows the
        // precedence: avatar_url wins with "/a.png", and avatarUrl is used when the first is
        // absent.
        const AuthenticatedUser user = AuthenticatedUser::fromJson(object(
            R"({"id":"u","username":"dev","email":"a@b.test","name":"A B","avatar_url":"/a.png","avatarUrl":"/b.png",)"
            R"("gitlabTokenGit":"glpat","hasGitAccessToken":true})"));
        QCOMPARE(user.email, QStringLiteral("a@b.test"));
        QCOMPARE(user.name, QStringLiteral("A B"));
        QCOMPARE(user.avatarUrl, std::optional<QString>(QStringLiteral("/a.png")));
        QCOMPARE(AuthenticatedUser::fromJson(
                     object(R"({"id":"u","username":"d","email":"e","name":"n","avatarUrl":"/b.png"})"))
                     .avatarUrl,
            std::optional<QString>(QStringLiteral("/b.png")));
        // A missing avatar is an empty optional, not an error, unlike the four members this
        // literal still has.
        QCOMPARE(AuthenticatedUser::fromJson(object(R"({"id":"u","username":"d","email":"e","name":"n"})")).avatarUrl,
            std::nullopt);
    }

    // Each row spoils one member of an otherwise acceptable object, so a failure points at that
    // member. Required members must be present, and optional ones may be left out but are still
    // checked for their kind when given.
    void recordsRefuseMembersOfTheWrongKind_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("user without username")
            << QByteArray("user") << QByteArray(R"({"id":"u","email":"e","name":"n"})");
        QTest::newRow("user id a number")
            << QByteArray("user") << QByteArray(R"({"id":1,"username":"d","email":"e","name":"n"})");
        // The other user literals omit this flag without harm, but the text "yes" is not converted
        // to a boolean.
        QTest::newRow("user token flag a text") << QByteArray(
            "user") << QByteArray(R"({"id":"u","username":"d","email":"e","name":"n","hasGitlabTokenGit":"yes"})");
        QTest::newRow("organization without role")
            << QByteArray("organization") << QByteArray(R"({"id":"o","name":"n","slug":"s"})");
        // The text "2" is not read as a number, while leaving projectCount out gives 0 in
        // organizationDefaults.
        QTest::newRow("organization count a text") << QByteArray(
            "organization") << QByteArray(R"({"id":"o","name":"n","slug":"s","role":"r","projectCount":"2"})");
        QTest::newRow("organization description a list") << QByteArray(
            "organization") << QByteArray(R"({"id":"o","name":"n","slug":"s","role":"r","description":[]})");
        QTest::newRow("project without slug") << QByteArray("project") << QByteArray(R"({"id":"p","name":"n"})");
        QTest::newRow("project repositories an object")
            << QByteArray("project") << QByteArray(R"({"id":"p","name":"n","slug":"s","repositories":{}})");
        // An entry that is an object is read strictly, so one bad name refuses the whole project.
        // Entries that are not objects are tolerated, see projectDefaultsAndRepositories.
        QTest::newRow("project repository name a number")
            << QByteArray("project") << QByteArray(R"({"id":"p","name":"n","slug":"s","repositories":[{"name":3}]})");
    }

    void recordsRefuseMembersOfTheWrongKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, json);
        const QJsonObject value = QJsonDocument::fromJson(json).object();
        // Any kind but the first two goes to UserProject, so rows for a further record type need
        // their own branch here.
        if (kind == "user")
            QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, AuthenticatedUser::fromJson(value));
        else if (kind == "organization")
            QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, UserOrganization::fromJson(value));
        else
            QVERIFY_THROWS_EXCEPTION(corvane::core::JsonFormatError, UserProject::fromJson(value));
    }

    void organizationDefaults()
    {
        // The explicit null for logoUrl has to act like an absent member. Treating it as a value
        // of the wrong kind would throw here.
        const UserOrganization organization
            = UserOrganization::fromJson(object(R"({"id":"o","name":"N","slug":"s","role":"admin","logoUrl":null})"));
        QCOMPARE(organization.projectCount, 0);
        QCOMPARE(organization.logoUrl, std::nullopt);
        QCOMPARE(UserOrganization::fromJson(object(R"({"id":"o","name":"N","slug":"s","role":"r","projectCount":12})"))
                     .projectCount,
            12);
    }

    void projectCreationTimes_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDateTime>("expected");
        // QDateTime's equality compares moments, so a UTC and a local value for the same moment
        // count as equal. The time spec needs its own column to be checked at all.
        QTest::addColumn<int>("timeSpec");
        QTest::newRow("UTC") << "2024-03-01T10:00:00Z" << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC)
                             << int(Qt::UTC);
        // The offset is subtracted: 12:00 at +02:00 becomes 10:00 UTC, and the offset itself is
        // not kept.
        QTest::newRow("offset, kept as UTC")
            << "2024-03-01T12:00:00+02:00" << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC) << int(Qt::UTC);
        QTest::newRow("milliseconds") << "2024-03-01T10:00:00.250Z"
                                      << QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0, 250), Qt::UTC) << int(Qt::UTC);
        QTest::newRow("no zone: local") << "2024-03-01T10:00:00"
                                        << QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime)
                                        << int(Qt::LocalTime);
        // A text that is no date does not refuse the record; it gives the epoch in local time, the
        // same value a missing createdAt gets.
        QTest::newRow("unreadable: epoch")
            << "yesterday" << QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime) << int(Qt::LocalTime);
    }

    void projectCreationTimes()
    {
        QFETCH(QString, createdAt);
        QFETCH(QDateTime, expected);
        QFETCH(int, timeSpec);
        QJsonObject json = object(R"({"id":"p","name":"n","slug":"s"})");
        json.insert("createdAt", createdAt);
        const UserProject project = UserProject::fromJson(json);
        QCOMPARE(project.createdAt, expected);
        QCOMPARE(int(project.createdAt.timeSpec()), timeSpec);
    }

    void projectDefaultsAndRepositories()
    {
        // The repository list mixes one object with a text and a number. Reading it must not
        // throw, although a list member of another type altogether would.
        const UserProject project = UserProject::fromJson(
            object(R"({"id":"p","name":"n","slug":"s","repositories":[{"type":"app","name":"web"},"skipped",7]})"));
        QCOMPARE(project.description, QString());
        QCOMPARE(project.gitlabGroupPath, QString());
        QCOMPARE(project.accessLevel, std::nullopt);
        QCOMPARE(project.createdAt, QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime));
    }

    void projectListEquality()
    {
        const UserProject base = UserProject::fromJson(
            object(R"({"id":"p","name":"n","slug":"s","createdAt":"2024-03-01T10:00:00Z","iconUrl":"/a.png"})"));
        UserProject otherIcon = base;
        otherIcon.iconUrl = QStringLiteral("/b.png");
        // The icon takes no part in the comparison, so lists that differ in nothing else count as
        // equal.
        QVERIFY(UserProject::listsEqual({ base }, { otherIcon }));

        UserProject sameInstantLocal = base;
        // Same moment, but UTC became local time. The lists must differ, which makes this
        // comparison stricter than QDateTime's own equality.
        sameInstantLocal.createdAt = base.createdAt.toLocalTime();
        QVERIFY(!UserProject::listsEqual({ base }, { sameInstantLocal }));

        UserProject renamed = base;
        renamed.name = QStringLiteral("renamed");
        QVERIFY(!UserProject::listsEqual({ base }, { renamed }));
        QVERIFY(!UserProject::listsEqual({ base }, { base, base }));
        QVERIFY(UserProject::listsEqual({}, {}));
    }

    void jsonBodyKeepsMemberOrder()
    {
        // A QJsonObject would sort its keys and put corvaneAppVersion before deviceId, so the
        // expected bytes hold only if insertion order is kept. The apostrophe and the umlaut are
        // written as they are, not as escapes.
        const QByteArray body = corvane::core::OrderedJsonObject()
                                    .insert("deviceId", "d'1")
                                    .insert("displayName", "Mäc")
                                    .insert("corvaneAppVersion", "1.2.3")
                                    .insert("operatingSystem", "macos")
                                    .insert("flag", true)
                                    .toJson();
        QCOMPARE(body,
            QByteArray("{\"deviceId\":\"d'1\",\"displayName\":\"Mäc\",\"corvaneAppVersion\":\"1.2.3\","
                       "\"operatingSystem\":\"macos\",\"flag\":true}"));
        QVERIFY(QJsonDocument::fromJson(body).isObject());
        QCOMPARE(corvane::core::OrderedJsonObject().toJson(), QByteArray("{}"));
    }

    void idsBecomeOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "org-1_A~z"
                               << "org-1_A~z";
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb";
        QTest::newRow("query and fragment") << "a?b#c"
                                            << "a%3Fb%23c";
        // Dots are harmless within a longer segment. Only an id that is exactly "." or ".." is
        // refused, in the last test.
        QTest::newRow("dots inside") << "a..b."
                                     << "a..b.";
        QTest::newRow("percent") << "50%"
                                 << "50%25";
        // Escaping works on UTF-8 bytes, so the umlaut becomes two escapes, C3 and A4, and the
        // blank becomes %20 rather than a plus sign.
        QTest::newRow("blank and unicode") << "ä b"
                                           << "%C3%A4%20b";
    }

    void idsBecomeOnePathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        QCOMPARE(backendPathSegment(id), segment);
    }

    // Escaping cannot help these ids: dots are left unescaped, so "." and ".." would still be
    // resolved as path steps, and an empty id would leave no segment at all.
    void idsThatWouldMoveThePathAreRefused()
    {
        for (const char* id : { "", ".", ".." })
            QVERIFY_THROWS_EXCEPTION(BackendRequestException, backendPathSegment(QString::fromLatin1(id)));
    }
};

CORVANE_TEST_MAIN(TestSessionRecords)
#include "tst_session_records.moc"
