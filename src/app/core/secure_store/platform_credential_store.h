#pragma once

#include "secret_service_probe.h"
#include "secure_credential_store.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::core {

class FileCredentialStore;
class KeychainCredentialStore;

// The app's secure credential store. It is the platform's keyring, unless no
// Secret Service answers at all (no session bus, or nothing provides the
// service: a headless workspace machine); then, and only then, the user-only
// file store takes its place, said once in the log. A keyring that exists but
// is locked or refuses is never replaced by the file: its errors stand. The
// choice is made at the first operation and kept for the run.
class PlatformCredentialStore final : public SecureCredentialStore {
public:
    using Probe = std::function<QCoro::Task<SecretServicePresence>(std::optional<std::chrono::milliseconds>)>;
    enum class Backend { undecided, keyring, file };

    struct Options {
        QString serviceName; // empty: KeychainCredentialStore::defaultServiceName
        QString filePath; // empty: FileCredentialStore::defaultPath()
        Probe probe = probeSecretService;
    };

    PlatformCredentialStore();
    explicit PlatformCredentialStore(Options options);
    ~PlatformCredentialStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // How long the bus and the keyring may take to answer; none (the
    // default): as long as they take, such as an unlock prompt the user
    // answers. Without an answer in time the store counts as unavailable: the
    // operation fails, and the choice is made again at the next one.
    void setAnswerTimeLimit(std::optional<std::chrono::milliseconds> limit);
    std::optional<std::chrono::milliseconds> answerTimeLimit() const { return m_answerTimeLimit; }
    Backend backend() const { return m_backend; }

private:
    QCoro::Task<SecureCredentialStore*> chosen();

    Probe m_probe;
    std::unique_ptr<KeychainCredentialStore> m_keyring;
    std::unique_ptr<FileCredentialStore> m_file;
    std::optional<std::chrono::milliseconds> m_answerTimeLimit;
    Backend m_backend = Backend::undecided;
};

} // namespace corvane::core
