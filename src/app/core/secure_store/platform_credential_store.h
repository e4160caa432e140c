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
// choice is made at the first operation and kept for the run. Where the
// keyring is chosen and the file of an earlier run without one still exists,
// the keyring takes over its items and the file goes; until that worked, a
// removal also removes the item from the file.
class PlatformCredentialStore final : public SecureCredentialStore {
public:
    using Probe = std::function<QCoro::Task<SecretServicePresence>(std::optional<std::chrono::milliseconds>)>;
    enum class Backend { undecided, keyring, file };

    struct Options {
        QString serviceName; // empty: KeychainCredentialStore::defaultServiceName
        QString filePath; // empty: FileCredentialStore::defaultPath()
        Probe probe = probeSecretService;
        // Stands in for the platform keyring (tests); none: QtKeychain.
        std::shared_ptr<SecureCredentialStore> keyring;
    };

    PlatformCredentialStore();
    explicit PlatformCredentialStore(Options options);
    ~PlatformCredentialStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Starts a phase in which the bus and the keyring may take this long to
    // answer; none (the default): as long as they take, such as an unlock
    // prompt the user answers. Without an answer in time the operation fails
    // as an unavailable store, and so does every later one of the phase
    // without asking again: the phase waits for the keyring once, not once
    // per operation. The choice of the store is made again at the next
    // operation that asks.
    void setAnswerTimeLimit(std::optional<std::chrono::milliseconds> limit);
    std::optional<std::chrono::milliseconds> answerTimeLimit() const { return m_answerTimeLimit; }
    Backend backend() const { return m_backend; }

private:
    QCoro::Task<SecureCredentialStore*> chosen();
    QCoro::Task<> takeOverFileStore();
    void failWhenUnansweredInPhase() const;
    void noteNoAnswer();

    Probe m_probe;
    std::shared_ptr<SecureCredentialStore> m_keyringOwner;
    KeychainCredentialStore* m_keychain = nullptr; // when the keyring is QtKeychain's
    std::unique_ptr<FileCredentialStore> m_file;
    std::optional<std::chrono::milliseconds> m_answerTimeLimit;
    bool m_unansweredInPhase = false;
    Backend m_backend = Backend::undecided;
};

} // namespace corvane::core
