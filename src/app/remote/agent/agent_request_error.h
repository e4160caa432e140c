#pragma once

#include "core/app_exception.h"

namespace corvane::remote {

// A request to the agent that its client got wrong: a start or stop body
// that is not UTF-8 or not JSON, a member of the wrong kind in it, a slug
// that does not decode or names no single folder, a project id that is not
// the slug's project's. The route answers 400 with the text and logs it as a
// refusal, not as a failure of the agent.
class AgentRequestError final : public core::AppException {
public:
    using AppException::AppException;

    // A start or stop whose body names an id the agent does not know for the
    // slug's project (another project's, or a made-up one).
    static AgentRequestError projectIdOfAnotherProject(const QString& slug)
    {
        return AgentRequestError(QStringLiteral("Die Projekt-ID gehört nicht zum Projekt %1.").arg(slug));
    }
};

} // namespace corvane::remote
