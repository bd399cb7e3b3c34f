#pragma once
// Google Contacts through the People API v1 (scope .../auth/contacts): the user's contacts
// (people/me/connections, all pages), creating a contact (people:createContact) and
// deleting one (people/<id>:deleteContact). docs/google.md maps the fields.

#include "googleservice.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace quillet::google {

struct GPostalAddress {
    QString address;    // the address text: streetAddress (formattedValue when it has none),
                        // its lines joined by ", " 
    QString city;       // city
    QString region;     // region
    QString postalCode; // postalCode
    bool operator==(const GPostalAddress &) const = default;
};

struct GContact {
    QString resourceName; // "people/c123", Google's ID of the contact
    QString etag;
    QString title;      // names[0].displayName (made by Google from the name parts)
    QString jobTitle;   // organizations[0].title
    QString firstName;  // names[0].givenName
    QString middleName; // names[0].middleName
    QString lastName;   // names[0].familyName
    QString notes;      // biographies[0].value
    QList<GPostalAddress> addresses; // addresses[]
    QStringList phones;              // phoneNumbers[].value
    QStringList emails;              // emailAddresses[].value

    static GContact fromJson(const QJsonObject &person);
    // The body of a new contact (output-only fields such as the display name left out).
    QJsonObject toJson() const;
    // The text of the contact's row in the Share page's list: "title - job title".
    QString listText() const { return title + QStringLiteral(" - ") + jobTitle; }
    bool operator==(const GContact &) const = default;
};

// The person fields asked for and written.
QString personFields();

class GContacts : public GoogleService {
    Q_OBJECT
public:
    explicit GContacts(const GoogleSettings &settings, QObject *parent = nullptr);

    // The contacts as last loaded, followed by those added since.
    const QList<GContact> &Contacts() const { return m_contacts; }

    // Loads every contact, page by page, and replaces Contacts: contactsLoaded.
    GoogleRequest *GetContacts();
    // Creates a contact; the created one (with its resourceName) is appended to Contacts:
    // contactAdded.
    GoogleRequest *Add(const GContact &contact);
    // Deletes the contact in Google; Contacts keeps it until the next load: contactDeleted.
    GoogleRequest *Delete(const QString &resourceName);

signals:
    void contactsLoaded();
    void contactAdded(const quillet::google::GContact &contact);
    void contactDeleted(const QString &resourceName);

private:
    QList<GContact> m_contacts;
};

} // namespace quillet::google
