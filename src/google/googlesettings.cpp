/*
 * Reads the [Google] keys of the program's settings into a GoogleSettings, with the struct's
 * defaults for missing or invalid values. It also builds the user message listing what keeps a
 * sign-in from starting. The helpers build the "Google/..." keys and parse URL and port values.
 * problems() joins at most one line for a missing client and one for refused addresses.
 */
#include "googlesettings.h"

#include "appsettings.h"

#include <QStringList>

namespace quillet::google {

namespace {

QString key(const char *name)
{
    // Example: key("ClientId") gives "Google/ClientId".
    return QStringLiteral("Google/") + QLatin1String(name);
}

QUrl urlSetting(const AppSettings &settings, const char *name, const QUrl &def)
{
    const QString text = settings.value(key(name)).toString().trimmed();
    // A blank or whitespace-only value keeps the default. Any other text is taken as a URL as it
    // stands and is judged later by problems().
    return text.isEmpty() ? def : QUrl(text);
}

quint16 portSetting(const AppSettings &settings, const char *name, quint16 def)
{
    bool ok = false;
    const uint port = settings.value(key(name), def).toUInt(&ok);
    // Example: "8080" gives 8080, while "0", "70000" or "abc" fall back to def.
    return ok && port > 0 && port <= 65535 ? quint16(port) : def;
}

QUrl withSlash(QUrl url)
{
    // apiUrl appends segments right after the base path, so "/calendar/v3" must become
    // "/calendar/v3/" or the first segment would be glued onto "v3".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

} // namespace

GoogleSettings GoogleSettings::fromAppSettings(const AppSettings &settings)
{
    GoogleSettings s;
    s.clientId = settings.value(key("ClientId")).toString().trimmed();
    s.clientSecret = settings.value(key("ClientSecret")).toString().trimmed();
    s.authorizationUrl = urlSetting(settings, "AuthorizationUrl", s.authorizationUrl);
    s.tokenUrl = urlSetting(settings, "TokenUrl", s.tokenUrl);
    s.peopleUrl = urlSetting(settings, "PeopleUrl", s.peopleUrl);
    s.calendarUrl = urlSetting(settings, "CalendarUrl", s.calendarUrl);
    s.contactsPort = portSetting(settings, "ContactsCallbackPort", s.contactsPort);
    s.calendarPort = portSetting(settings, "CalendarCallbackPort", s.calendarPort);
    s.settingsFile = settings.fileName();
    bool ok = false;
    const int seconds = settings.value(key("TokenTimeoutSeconds"), 30).toInt(&ok);
    // Example: "45" gives 45000 ms. "0", a negative number or non-numeric text gives 30000.
    s.tokenTimeoutMs = ok && seconds > 0 ? seconds * 1000 : 30000;
    return s;
}

QString GoogleSettings::problems() const
{
    QStringList missing;
    if (clientId.isEmpty())
        missing << QStringLiteral("ClientId");
    if (clientSecret.isEmpty())
        missing << QStringLiteral("ClientSecret");
    QStringList unsafe;
    const std::pair<const char *, const QUrl *> urls[] = {{"AuthorizationUrl", &authorizationUrl},
                                                           {"TokenUrl", &tokenUrl},
                                                           {"PeopleUrl", &peopleUrl},
                                                           {"CalendarUrl", &calendarUrl}};
    // Each address is judged by AppSettings::isAllowedBaseUrl, and the key names of refused ones
    // are collected for the message.
    for (const auto &[name, url] : urls)
        if (!AppSettings::isAllowedBaseUrl(*url))
            unsafe << QLatin1String(name);

    QStringList lines;
    if (!missing.isEmpty())
        lines << QStringLiteral("Google sign-in needs this installation's OAuth client: set %1 in "
                                "the [Google] section of %2.")
                     .arg(missing.join(QStringLiteral(" and ")), settingsFile);
    if (!unsafe.isEmpty())
        lines << QStringLiteral("These Google addresses in %1 are refused (https only; plain http "
                                "only to this machine): %2.")
                     .arg(settingsFile, unsafe.join(QStringLiteral(", ")));
    // The result is empty when nothing is missing or refused, and otherwise holds one or two lines
    // separated by a newline.
    return lines.join(QLatin1Char('\n'));
}

QUrl GoogleSettings::apiBase(Service service) const
{
    return withSlash(service == Service::Contacts ? peopleUrl : calendarUrl);
}

QString scopeOf(Service service)
{
    return service == Service::Contacts ? QStringLiteral("https://www.googleapis.com/auth/contacts")
                                        : QStringLiteral("https://www.googleapis.com/auth/calendar");
}

QString serviceName(Service service)
{
    return service == Service::Contacts ? QStringLiteral("Google Contacts")
                                        : QStringLiteral("Google Calendar");
}

} // namespace quillet::google
