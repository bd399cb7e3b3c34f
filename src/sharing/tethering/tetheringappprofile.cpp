/*
 * Keeps an application profile's side of tethering. The profile registers with its manager for as
 * long as it lives and records which remote profiles it has connected to. Every send is checked
 * against its own enabled state, the manager's enabled state, the description size and the
 * connection before the bytes go to the manager. It also builds and recognises profile texts. The
 * connection state is only a local set of keys, and IsConnected also asks the manager whether the
 * remote profile is still known, so a peer that went away reads as not connected without a
 * Disconnect call.
 */
#include "tetheringappprofile.h"

#include <QIODevice>
#include <QRandomGenerator>
#include <QUuid>

namespace quillet::tethering {

namespace {

// The key joins the manager and profile identifiers with a slash. For example, manager "m1" and
// profile "p1" give "m1/p1", so the same profile identifier under two managers gives two different
// keys.
QString connectionKey(const TetheringProfileInfo &p)
{
    return p.ManagerIdentifier + QLatin1Char('/') + p.ProfileIdentifier;
}

} // namespace

TetheringAppProfile::TetheringAppProfile(TetheringManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager),
      m_identifier(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // The profile registers only when a manager was given. The destructor unregisters under the
    // same test, and because m_manager is a QPointer it reads null there if the manager was
    // destroyed first.
    if (m_manager)
        m_manager->registerProfile(this);
}

TetheringAppProfile::~TetheringAppProfile()
{
    if (m_manager)
        m_manager->unregisterProfile(this);
}

bool TetheringAppProfile::Connect(const TetheringProfileInfo &profile)
{
    // The error is reset first so that errorString() tells only about this call.
    m_error.clear();
    if (!m_manager || !m_manager->Enabled() || !m_enabled)
        m_error = tr("The tethering profile is not enabled.");
    else if (!m_manager->knowsRemoteProfile(profile))
        m_error = tr("The profile \"%1\" is not available.").arg(profile.ProfileText);
    // A failed Connect also forgets any earlier connection to the same profile, so IsConnected
    // turns false.
    if (!m_error.isEmpty()) {
        m_connected.remove(connectionKey(profile));
        return false;
    }
    // Connecting twice does no harm, since the set holds each key once.
    m_connected.insert(connectionKey(profile));
    return true;
}

void TetheringAppProfile::Disconnect(const TetheringProfileInfo &profile)
{
    m_connected.remove(connectionKey(profile));
}

bool TetheringAppProfile::IsConnected(const TetheringProfileInfo &profile) const
{
    // Both tests are needed. The local set records the caller's Connect, and the manager's lookup
    // drops profiles whose peer was unpaired or declined, or has not been accepted.
    return m_connected.contains(connectionKey(profile)) && m_manager
        && m_manager->knowsRemoteProfile(profile);
}

quint64 TetheringAppProfile::SendStream(const TetheringProfileInfo &profile,
                                        const QString &description, const QByteArray &data)
{
    m_error.clear();
    // The size is counted in UTF-8 bytes, not characters: 100 characters of two bytes each count
    // as 200.
    const qsizetype descriptionBytes = description.toUtf8().size();
    if (!m_manager || !m_manager->Enabled() || !m_enabled)
        m_error = tr("The tethering profile is not enabled.");
    else if (descriptionBytes == 0 || descriptionBytes > wire::kMaxDescription)
        m_error = tr("A stream needs a name of 1 to %1 bytes.").arg(wire::kMaxDescription);
    else if (!IsConnected(profile))
        m_error = tr("The profile \"%1\" is not connected.").arg(profile.ProfileText);
    if (!m_error.isEmpty())
        return 0;
    // On failure the manager fills m_error itself and returns 0. On success the returned number is
    // the one SendStreamFinished reports later.
    return m_manager->sendStream(this, profile, description, data, m_error);
}

quint64 TetheringAppProfile::SendStream(const TetheringProfileInfo &profile,
                                        const QString &description, QIODevice *stream)
{
    m_error.clear();
    if (!stream || !stream->isReadable()) {
        m_error = tr("The stream cannot be read.");
        return 0;
    }
    // Never more than the largest frame any copy accepts, plus one byte to tell it is larger.
    const QByteArray data = stream->read(qint64(TetheringSettings::kMaxFrameBytes) + 1);
    // This checks only the global limit; the smaller limit a particular peer announced is checked
    // later by the manager.
    if (data.size() > qsizetype(TetheringSettings::kMaxFrameBytes)) {
        m_error = tr("The stream is too large to send.");
        return 0;
    }
    return SendStream(profile, description, data);
}

QString TetheringAppProfile::BuildProfileText(const QString &userName)
{
    // bounded(150) draws a number from 0 to 149.
    return BuildProfileText(userName, int(QRandomGenerator::global()->bounded(150)));
}

QString TetheringAppProfile::BuildProfileText(const QString &userName, int number)
{
    QString text = kProfilePrefix + QLatin1Char(':');
    // A blank or whitespace-only name adds nothing. For example, ("  ", 7) gives the prefix, a
    // colon and "7", while ("user", 7) gives the prefix, a colon and "user 7".
    if (!userName.trimmed().isEmpty())
        text += userName + QLatin1Char(' ');
    return text + QString::number(number);
}

bool TetheringAppProfile::IsQuilletProfile(const TetheringProfileInfo &profile)
{
    // Only the prefix is compared, so a text that continues with anything after it matches.
    return profile.ProfileText.startsWith(kProfilePrefix, Qt::CaseSensitive);
}

} // namespace quillet::tethering
