#include "remote_development_services.h"

namespace corvane::ui {

RemoteDevelopmentServices::RemoteDevelopmentServices(QObject* parent)
    : QObject(parent)
{
}

RemoteDevelopmentServices::~RemoteDevelopmentServices() = default;

} // namespace corvane::ui

#include "moc_remote_development_services.cpp"
