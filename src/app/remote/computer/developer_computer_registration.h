#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::remote {

// This computer at the backend: its id, the agent token that authenticates
// its heartbeat and its gateway tunnel, and its host names. The agent token
// goes only into the heartbeat body and the tunnel's request header: never
// into a URL, a log line or a preference.
struct DeveloperComputerRegistration {
    QString id;
    QString agentToken;
    QString randomHostname;
    QString publicHostname;
    QString overviewUrl;

    friend bool operator==(const DeveloperComputerRegistration&, const DeveloperComputerRegistration&) = default;
};

// The backend's answer to a registration: "agentToken" and the object
// "computer" with "id", "publicHostname", "overviewUrl" and "randomHostname".
// Absent members read as empty texts; a member of another JSON kind raises
// core::JsonFormatError. An empty overview URL becomes "https://" + public
// host name + "/" when there is a host name.
DeveloperComputerRegistration parseDeveloperComputerRegistration(const QJsonObject& reply);

// The overview URL, or the one derived from the public host name.
QString overviewUrlOrFallback(const QString& overviewUrl, const QString& publicHostname);

} // namespace corvane::remote
