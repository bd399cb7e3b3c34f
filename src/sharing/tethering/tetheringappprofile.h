#pragma once
// An application profile of a tethering manager: what paired managers list (its text and
// group), what a peer's profile connects to, and the end that sends and receives named
// streams. A stream counts as sent only when the receiving copy acknowledged it.

#include "tetheringmanager.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QIODevice;

namespace quillet::tethering {

class TetheringAppProfile : public QObject {
    Q_OBJECT
public:
    static inline const QString kProfilePrefix = QStringLiteral("Quillet2");
    static inline const QString kDefaultGroup = QStringLiteral("a");

    // Published through `manager` (which must outlive the profile's use) while enabled.
    explicit TetheringAppProfile(TetheringManager *manager, QObject *parent = nullptr);
    ~TetheringAppProfile() override;

    TetheringManager *Manager() const { return m_manager; }
    QString Identifier() const { return m_identifier; }
    QString Text() const { return m_text; }
    // Paired managers see the text and group as they were when the session was made.
    void setText(const QString &text) { m_text = text; }
    QString Group() const { return m_group; }
    void setGroup(const QString &group) { m_group = group; }
    // A disabled profile is not published and refuses streams. Disabled at creation.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Takes a stream from a paired manager's profile before it is acknowledged: returns
    // an empty text to accept it (the sender is told it was delivered) or why it is
    // refused (the sender is told it was refused). It runs inside the network code: it
    // must not run an event loop (no message box). Without one every stream is accepted.
    using Receiver = std::function<QString(const TetheringProfileInfo &sender, const QString &hint,
                                           const QByteArray &data)>;
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    // Why the last Connect or SendStream failed.
    QString errorString() const { return m_error; }

    // Connects to a profile of a paired manager; false when that manager is not paired (any
    // more) or does not publish the profile.
    bool Connect(const TetheringProfileInfo &profile);
    void Disconnect(const TetheringProfileInfo &profile);
    bool IsConnected(const TetheringProfileInfo &profile) const;

    // Sends `data` to a connected profile under `description` (1 to 255 bytes of UTF-8).
    // Returns the stream's number, later reported by SendStreamFinished; 0 when it cannot be
    // sent at all (not connected, too large for the peer, ...; see errorString()).
    quint64 SendStream(const TetheringProfileInfo &profile, const QString &description,
                       const QByteArray &data);
    // The same with what `stream` holds from its current position to its end.
    quint64 SendStream(const TetheringProfileInfo &profile, const QString &description,
                       QIODevice *stream);

    // "Quillet2:" + the user name and a blank when the trimmed name is not empty + a number
    // 0-149 (drawn anew on each call without one).
    static QString BuildProfileText(const QString &userName);
    static QString BuildProfileText(const QString &userName, int number);
    // A profile of this program: its text starts with "Quillet2" (case-sensitive).
    static bool IsQuilletProfile(const TetheringProfileInfo &profile);

signals:
    // A stream from a paired manager's profile arrived for this one and was accepted (see
    // setReceiver). It is acknowledged to the sender when this signal returns.
    void ResourceReceived(const quillet::tethering::TetheringProfileInfo &sender,
                          const QString &hint, const QByteArray &data);
    // A sent stream ended: delivered (acknowledged) or failed with a reason (refused, the
    // connection lost, or no acknowledgement within the ack time-out).
    void SendStreamFinished(quint64 id, bool delivered, const QString &error);

private:
    friend class TetheringManager;
    Receiver m_receiver;
    QPointer<TetheringManager> m_manager;
    QString m_identifier;
    QString m_text;
    QString m_group = kDefaultGroup;
    bool m_enabled = false;
    QString m_error;
    QSet<QString> m_connected; // profile identifiers
};

} // namespace quillet::tethering
