/*
 * Converts between People API person objects and GContact values, and runs the three contact
 * requests through GoogleService. fromJson reads the first name, organization and biography of a
 * person plus all its addresses, phones and emails. toJson writes back only the non-empty editable
 * fields. GetContacts replaces the cached list once its finishing callback runs, Add appends the
 * created contact to that list, and Delete leaves the list unchanged.
 */
#include "gcontacts.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace quillet::google {

namespace {

// A missing key or a non-string value gives an empty string.
QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

QJsonObject first(const QJsonObject &person, const char *list)
{
    return person.value(QLatin1String(list)).toArray().first().toObject();
}

// An entry without a string "value" still adds an empty string, so the list keeps the length and
// order of the JSON array.
QStringList values(const QJsonObject &person, const char *list)
{
    QStringList out;
    for (const QJsonValue &v : person.value(QLatin1String(list)).toArray())
        out << text(v.toObject(), "value");
    return out;
}

// An address of several lines as one line: its non-blank lines joined by ", ".
QString oneLine(const QString &text)
{
    QStringList lines;
    // Splits on runs of CR, LF and U+2028 and trims each line; for example "12 Main St\r\n\r\nApt
    // 4 " gives "12 Main St, Apt 4".
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\r\n\u2028]+"))))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines.join(QStringLiteral(", "));
}

// Puts key: value into o when value is not empty.
void put(QJsonObject &o, const char *key, const QString &value)
{
    if (!value.isEmpty())
        o.insert(QLatin1String(key), value);
}

// A list of {"value": v} entries, for the non-empty values; absent when none.
void putValues(QJsonObject &person, const char *list, const QStringList &values)
{
    QJsonArray a;
    for (const QString &v : values)
        if (!v.isEmpty())
            a.append(QJsonObject{{QStringLiteral("value"), v}});
    if (!a.isEmpty())
        person.insert(QLatin1String(list), a);
}

} // namespace

QString personFields()
{
    // Sent as the personFields query value both when listing connections and when creating a
    // contact.
    return QStringLiteral("names,organizations,biographies,addresses,phoneNumbers,emailAddresses");
}

GContact GContact::fromJson(const QJsonObject &person)
{
    GContact c;
    c.resourceName = text(person, "resourceName");
    c.etag = text(person, "etag");
    const QJsonObject name = first(person, "names");
    c.title = text(name, "displayName");
    c.firstName = text(name, "givenName");
    c.middleName = text(name, "middleName");
    c.lastName = text(name, "familyName");
    c.jobTitle = text(first(person, "organizations"), "title");
    c.notes = text(first(person, "biographies"), "value");
    for (const QJsonValue &v : person.value(QLatin1String("addresses")).toArray()) {
        const QJsonObject a = v.toObject();
        // The street text is preferred; formattedValue is used only when streetAddress is missing
        // or holds only blank lines, and toJson later writes whichever text was chosen back as
        // streetAddress.
        const QString street = oneLine(text(a, "streetAddress"));
        c.addresses.append({street.isEmpty() ? oneLine(text(a, "formattedValue")) : street, text(a, "city"),
                            text(a, "region"), text(a, "postalCode")});
    }
    c.phones = values(person, "phoneNumbers");
    c.emails = values(person, "emailAddresses");
    return c;
}

QJsonObject GContact::toJson() const
{
    QJsonObject person;
    QJsonObject name;
    put(name, "familyName", lastName);
    put(name, "givenName", firstName);
    put(name, "middleName", middleName);
    // When all three name parts are empty, no names array is sent at all rather than one holding
    // an empty object.
    if (!name.isEmpty())
        person.insert(QStringLiteral("names"), QJsonArray{name});
    if (!jobTitle.isEmpty())
        person.insert(QStringLiteral("organizations"), QJsonArray{QJsonObject{{QStringLiteral("title"), jobTitle}}});
    QJsonArray addressList;
    for (const GPostalAddress &a : addresses) {
        QJsonObject o;
        put(o, "streetAddress", a.address);
        put(o, "city", a.city);
        put(o, "region", a.region);
        put(o, "postalCode", a.postalCode);
        // An address whose four parts are all empty is dropped, so the written list can be shorter
        // than addresses.
        if (!o.isEmpty())
            addressList.append(o);
    }
    if (!addressList.isEmpty())
        person.insert(QStringLiteral("addresses"), addressList);
    putValues(person, "phoneNumbers", phones);
    putValues(person, "emailAddresses", emails);
    if (!notes.isEmpty())
        person.insert(QStringLiteral("biographies"),
                      QJsonArray{QJsonObject{{QStringLiteral("value"), notes},
                                             {QStringLiteral("contentType"), QStringLiteral("TEXT_PLAIN")}}});
    return person;
}

GContacts::GContacts(const GoogleSettings &settings, QObject *parent)
    : GoogleService(Service::Contacts, settings, parent)
{
}

GoogleRequest *GContacts::GetContacts()
{
    // The shared list outlives this call and is seen by both callbacks, so the people of every
    // page accumulate in one place; m_contacts keeps its old contents until the finishing callback
    // copies the list over it.
    auto found = std::make_shared<QList<GContact>>();
    return runPages({QStringLiteral("people"), QStringLiteral("me"), QStringLiteral("connections")},
                    {{QStringLiteral("personFields"), personFields()}, {QStringLiteral("pageSize"), QStringLiteral("1000")}},
                    QStringLiteral("connections"), QStringLiteral("loading the contacts"),
                    [found](const QJsonArray &people) {
                        for (const QJsonValue &v : people)
                            found->append(GContact::fromJson(v.toObject()));
                    },
                    [this, found] {
                        m_contacts = *found;
                        emit contactsLoaded();
                    });
}

GoogleRequest *GContacts::Add(const GContact &contact)
{
    const QUrl url = apiUrl({QStringLiteral("people")}, {{QStringLiteral("personFields"), personFields()}},
                            QStringLiteral(":createContact"));
    return run("POST", url, QJsonDocument(contact.toJson()), QStringLiteral("creating the contact"),
               [this](const QJsonDocument &reply) {
                   // The reply is read as a person, so the appended contact carries the
                   // resourceName and etag in the answer rather than only the fields that were
                   // sent.
                   const GContact created = GContact::fromJson(reply.object());
                   m_contacts.append(created);
                   emit contactAdded(created);
               });
}

GoogleRequest *GContacts::Delete(const QString &resourceName)
{
    const QString prefix = QStringLiteral("people/");
    // Only the part after "people/" is used: "people/c123" gives "c123", while "c123" or a bare
    // "people/" give an empty id and are refused without any request.
    const QString id = resourceName.startsWith(prefix) ? resourceName.mid(prefix.size()) : QString();
    if (id.isEmpty())
        return refuse(QStringLiteral("Google Contacts: \"%1\" is not the name of a contact.").arg(resourceName));
    // m_contacts is not changed here; the signal carries resourceName exactly as it was passed in.
    return run("DELETE", apiUrl({QStringLiteral("people"), id}, {}, QStringLiteral(":deleteContact")), {},
               QStringLiteral("deleting the contact"),
               [this, resourceName](const QJsonDocument &) { emit contactDeleted(resourceName); });
}

} // namespace quillet::google
