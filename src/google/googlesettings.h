#pragma once
// The Google settings, kept in the [Google] section of Quillet.ini (none of them is in the
// repository): the OAuth client of this installation, the service addresses, the loopback
// ports that catch the sign-in's answer and how long a token request may take.
//
//   ClientId, ClientSecret    the OAuth client (a "desktop app" client of Google Cloud)
//   AuthorizationUrl          https://accounts.google.com/o/oauth2/v2/auth
//   TokenUrl                  https://oauth2.googleapis.com/token
//   PeopleUrl                 https://people.googleapis.com/v1/
//   CalendarUrl               https://www.googleapis.com/calendar/v3/
//   ContactsCallbackPort      8888
//   CalendarCallbackPort      8880
//   TokenTimeoutSeconds       30
//
// Addresses must be https; plain http is accepted for this machine only (tests).

#include <QString>
#include <QUrl>

namespace quillet {
class AppSettings;
}

namespace quillet::google {

enum class Service { Contacts, Calendar };

struct GoogleSettings {
    QString clientId;
    QString clientSecret;
    QUrl authorizationUrl{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl tokenUrl{QStringLiteral("https://oauth2.googleapis.com/token")};
    QUrl peopleUrl{QStringLiteral("https://people.googleapis.com/v1/")};
    QUrl calendarUrl{QStringLiteral("https://www.googleapis.com/calendar/v3/")};
    quint16 contactsPort = 8888;
    quint16 calendarPort = 8880;
    int tokenTimeoutMs = 30000;
    QString settingsFile; // the Quillet.ini they were read from, for messages

    // The settings as the program's Quillet.ini holds them (defaults where a key is missing).
    static GoogleSettings fromAppSettings(const AppSettings &settings);

    // What keeps a sign-in from starting, as a message for the user; empty when nothing.
    QString problems() const;

    quint16 callbackPort(Service service) const
    {
        return service == Service::Contacts ? contactsPort : calendarPort;
    }
    // The API base of a service, always ending in "/".
    QUrl apiBase(Service service) const;
};

// The OAuth scope of a service.
QString scopeOf(Service service);
// "Google Contacts" or "Google Calendar", for messages.
QString serviceName(Service service);

} // namespace quillet::google
