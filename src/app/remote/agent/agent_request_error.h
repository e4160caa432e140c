#pragma once

#include "core/app_exception.h"

namespace corvane::remote {

// A request to the agent that its client got wrong: a start or stop body
// that is not UTF-8 or not JSON, a member of the wrong kind in it, a slug
// that does not decode or names no single folder. The route answers 400
// with the text and logs it as a refusal, not as a failure of the agent.
class AgentRequestError final : public core::AppException {
public:
    using AppException::AppException;
};

} // namespace corvane::remote
