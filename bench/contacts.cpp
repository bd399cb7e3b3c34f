/*
 * Generates the same benchmark data on every run: contact rows as lists of QVariant values, plus
 * appointment and note tables written straight to files through ClientDataSet. Each generator owns
 * an Rng with its own fixed seed and draws from the constant word lists and places below, so a
 * given count always yields the same content. contactFields gives the column layout that
 * makeContacts' rows follow position by position, and fillTable writes those rows into a table by
 * index. samplePicture is built once on first use, and its bytes are shared by every tenth
 * contact.
 */
#include "contacts.h"

#include "datetimetext.h"
#include "tablelayouts.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QStringList>

#include <array>
#include <cstdint>

namespace quillet::bench {

namespace {

// Small, fast and the same on every platform (std distributions are not).
class Rng {
public:
    // A zero state would stay zero under next()'s shifts and xors, so seed 0 is replaced by a
    // fixed nonzero value.
    explicit Rng(std::uint64_t seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next()
    {
        // Three shift-xor steps scramble the 64-bit state; the multiply in the return only mixes
        // the output and leaves the stored state unchanged.
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    // Requires n > 0; the result lies in 0..n-1, so below(10) gives one digit value.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // below(100) yields 0..99, so chance(40) is true for 40 of the 100 possible values.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list, which must not be empty.
    template <typename List> const auto &pick(const List &list) { return list[below(int(list.size()))]; }

private:
    std::uint64_t s;
};

const QStringList firstNames = {
    "James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David",
    "Elizabeth", "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas",
    "Sarah", "Charles", "Karen", "Christopher", "Lisa", "Daniel", "Nancy", "Matthew", "Betty",
    "Anthony", "Margaret", "Mark", "Sandra", "Donald", "Ashley", "Steven", "Kimberly", "Paul",
    "Emily", "Andrew", "Donna", "Joshua", "Michelle", "Kenneth", "Carol", "Kevin", "Amanda",
    "Brian", "Dorothy", "George", "Melissa", "Timothy", "Deborah", "Ronald", "Stephanie",
    "Edward", "Rebecca", "Jason", "Sharon", "Jeffrey", "Laura", "Ryan", "Cynthia", "José",
    "Zoë", "François", "Björn", "Renée", "Søren", "Chloé", "Ángel", "Łukasz", "Ingrid"};

const QStringList lastNames = {
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez",
    "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Thomas", "Taylor",
    "Moore", "Jackson", "Martin", "Lee", "Perez", "Thompson", "White", "Harris", "Sanchez",
    "Clark", "Ramirez", "Lewis", "Robinson", "Walker", "Young", "Allen", "King", "Wright",
    "Scott", "Torres", "Nguyen", "Hill", "Flores", "Green", "Adams", "Nelson", "Baker", "Hall",
    "Rivera", "Campbell", "Mitchell", "Carter", "Roberts", "Gomez", "Phillips", "Evans",
    "Turner", "Diaz", "Parker", "Cruz", "Edwards", "Collins", "Reyes", "Stewart", "Morris",
    "Morales", "Murphy", "Cook", "Rogers", "Gutierrez", "Ortiz", "Morgan", "Cooper", "Peterson",
    "Bailey", "Reed", "Kelly", "Howard", "Ramos", "Kim", "Cox", "Ward", "Richardson", "O'Brien",
    "Müller", "Schäfer", "Østergaard", "Dubois", "Van der Berg", "MacDonald", "Kowalski"};

const QStringList streets = {
    "Oak", "Maple", "Cedar", "Pine", "Elm", "Washington", "Lake", "Hill", "Park", "Main",
    "Church", "Sunset", "Highland", "Willow", "Jefferson", "Lincoln", "Madison", "Franklin",
    "Chestnut", "Walnut", "Spring", "Meadow", "River", "Forest", "Ridge", "Valley", "Mill",
    "Hickory", "Dogwood", "Magnolia", "Sycamore", "Birch", "Laurel", "Poplar", "Cherry"};

const QStringList streetKinds = {"Street", "Avenue", "Road", "Drive", "Lane", "Court",
                                 "Boulevard", "Way", "Place", "Circle", "Terrace", "Trail"};

// One made-up town. Its zip prefix supplies the first three of five zip digits and its area code
// starts every phone number, so a contact's address and phones agree.
struct Place {
    const char *city;
    const char *state;
    const char *zipPrefix;
    const char *area;
};

const std::array<Place, 24> places = {{
    {"Springfield", "Illinois", "627", "217"}, {"Portland", "Oregon", "972", "503"},
    {"Austin", "Texas", "787", "512"},         {"Madison", "Wisconsin", "537", "608"},
    {"Boulder", "Colorado", "803", "303"},     {"Savannah", "Georgia", "314", "912"},
    {"Burlington", "Vermont", "054", "802"},   {"Tucson", "Arizona", "857", "520"},
    {"Ann Arbor", "Michigan", "481", "734"},   {"Asheville", "North Carolina", "288", "828"},
    {"Santa Fe", "New Mexico", "875", "505"},  {"Boise", "Idaho", "837", "208"},
    {"Charleston", "South Carolina", "294", "843"}, {"Providence", "Rhode Island", "029", "401"},
    {"Duluth", "Minnesota", "558", "218"},     {"Lexington", "Kentucky", "405", "859"},
    {"Spokane", "Washington", "992", "509"},   {"Albany", "New York", "122", "518"},
    {"Reno", "Nevada", "895", "775"},          {"Des Moines", "Iowa", "503", "515"},
    {"Omaha", "Nebraska", "681", "402"},       {"Eugene", "Oregon", "974", "541"},
    {"Fort Collins", "Colorado", "805", "970"}, {"New Haven", "Connecticut", "065", "203"},
}};

const QStringList mailDomains = {"gmail.com", "yahoo.com", "outlook.com", "icloud.com",
                                 "hotmail.com", "proton.me", "aol.com", "comcast.net",
                                 "example.org", "fastmail.com"};

// comment() replaces %1 with the contact's city and %2 with a month name; sentences without either
// are used as they are.
const QStringList sentences = {
    "Met at the %1 conference and talked for an hour about gardening.",
    "Prefers a phone call in the evening; never before 9 in the morning.",
    "Old friend from college, now works as an engineer in %1.",
    "Birthday in %2, likes dark chocolate and mystery novels.",
    "Owes me a book I lent last summer.",
    "Moved from %1 three years ago with the whole family.",
    "Sister of a neighbour; very helpful with the move.",
    "Plays tennis on Saturdays and is always up for a match.",
    "Allergic to peanuts, remember when inviting for dinner.",
    "Runs a small bakery downtown, great sourdough bread.",
    "Children: two boys, both at the local high school.",
    "Send the holiday card to the new address after %2.",
    "Knows a good plumber and a reliable car mechanic.",
    "Volunteers at the animal shelter every other weekend.",
    "We usually exchange gifts at Christmas; keep it under $30.",
    "Was our landlord for six years, fair and friendly.",
    "Speaks French and Spanish; helped with the translation.",
    "Retired teacher, still tutors math in the afternoons.",
};

const QStringList months = {"January", "February", "March", "April", "May", "June", "July",
                            "August", "September", "October", "November", "December"};

// Builds n random decimal digits with leading zeros kept, so n = 2 may give "07".
QString digits(Rng &rng, int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.below(10));
    return s;
}

QString phone(Rng &rng, const Place &place)
{
    // Joins the place's area code to seven random digits, giving 14 characters such as "(503)
    // 482-0917", which fits Phone1's size of 20.
    return QStringLiteral("(%1) %2-%3").arg(QLatin1String(place.area), digits(rng, 3), digits(rng, 4));
}

QString email(Rng &rng, const QString &first, const QString &last)
{
    QString local;
    // Picks one of four local-part styles. For first "Renée" and last "Van der Berg", case 0 gives
    // "renée.vanderberg" after the clean-up below.
    switch (rng.below(4)) {
    case 0: local = first + u'.' + last; break;
    case 1: local = first.left(1) + last; break;
    case 2: local = first + last.left(1) + QString::number(rng.below(100)); break;
    default: local = last + u'_' + first; break;
    }
    // Spaces and apostrophes are dropped, so names such as O'Brien and Van der Berg still give one
    // word; accented letters stay.
    local = local.toLower().remove(u' ').remove(u'\'');
    QString address = local + u'@' + rng.pick(mailDomains);
    // Cuts the address to 40 characters, the size of Email1 and Email2 in contactFields.
    return address.left(40);
}

QString comment(Rng &rng, const Place &place)
{
    // Each comment has two to five sentences.
    const int count = 2 + rng.below(4);
    QStringList parts;
    // Each sentence is copied before replace, so the shared list keeps its placeholders. Every
    // sentence draws a month even when it has no %2, which keeps the number of draws per sentence
    // fixed.
    for (int i = 0; i < count; ++i)
        parts << QString(rng.pick(sentences))
                     .replace(QLatin1String("%1"), QLatin1String(place.city))
                     .replace(QLatin1String("%2"), rng.pick(months));
    return parts.join(u' ');
}

QString stamp(Rng &rng)
{
    // Spreads times over five 365-day years after a fixed start. 5*365*24*3600 is 157,680,000
    // seconds, which still fits in the int that below() takes.
    const QDateTime base(QDate(2019, 1, 1), QTime(8, 0));
    const QDateTime moment = base.addSecs(qint64(rng.below(5 * 365 * 24 * 3600)));
    // The C locale keeps AM/PM and month-first order the same on every machine, giving text such
    // as "3/14/2021 2:05:09 PM", within LastUpdated's 25 characters.
    return QLocale::c().toString(moment, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

} // namespace

// This column order must match the value positions makeContacts produces and the indexes fillTable
// writes.
QList<FieldDef> contactFields()
{
    auto text = [](const char *name, int size) { return FieldDef{QString::fromLatin1(name), FieldType::String, size}; };
    auto of = [](const char *name, FieldType type) { return FieldDef{QString::fromLatin1(name), type}; };
    FieldDef id = of("ID", FieldType::AutoInc);
    // ID is an auto-increment column the table fills itself, which is why fillTable skips position
    // 0.
    id.readOnly = true;
    return {id,
            text("LastName", 50),
            text("FirstName", 50),
            text("MiddleName", 30),
            text("Salutation", 5),
            text("Address", 50),
            text("Address2", 50),
            text("City", 50),
            text("StateProv", 20),
            text("ZipCode", 10),
            text("Phone1", 20),
            text("Phone2", 20),
            text("Email1", 40),
            text("Email2", 40),
            of("Comments", FieldType::Memo),
            of("Picture", FieldType::Blob),
            text("LastUpdated", 25),
            of("SndBrthCrd", FieldType::Boolean),
            of("SndBrthGft", FieldType::Boolean),
            of("SndXMasCrd", FieldType::Boolean),
            of("SndXMasGft", FieldType::Boolean)};
}

QByteArray samplePicture()
{
    // As a function-local static, the search and encoding run once per process, and later calls
    // return the same bytes.
    static const QByteArray png = [] {
        // A 160x120 photo-like gradient; noise makes PNG work for its bytes. The noise
        // amplitude is searched so the file lands just above 30,000 bytes.
        auto encode = [](int amplitude) {
            // Reseeding on every call makes the PNG size depend on the amplitude alone, which the
            // binary search below relies on.
            Rng rng(42);
            QImage image(160, 120, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    auto jitter = [&](int v) {
                        // Noise is uniform in -amplitude..amplitude; amplitude 0 draws nothing and
                        // gives the plain gradient.
                        const int n = amplitude ? rng.below(2 * amplitude + 1) - amplitude : 0;
                        return qBound(0, v + n, 255);
                    };
                    // Across the 160x120 image, red runs 60..219, green 90..209 and blue 200 down
                    // to 61, so qBound clips only where noise pushes a value past 0 or 255.
                    line[x] = qRgb(jitter(60 + x), jitter(90 + y), jitter(200 - (x + y) / 2));
                }
            }
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        // Binary search for the smallest amplitude in 0..128 whose PNG is at least 30,000 bytes.
        // The first probe is 64; if no amplitude reaches that size, lo ends at 128.
        int lo = 0, hi = 128;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (encode(mid).size() >= 30000)
                hi = mid;
            else
                lo = mid + 1;
        }
        // Encodes once more at the amplitude found, rather than keeping bytes from inside the
        // search.
        return encode(lo);
    }();
    return png;
}

QList<QVariantList> makeContacts(int count)
{
    static const QStringList salutations = {"Mr.", "Mrs.", "Ms.", "none"};
    // The seed is fixed and no draw depends on count, so the first 100 of 10,000 contacts match a
    // run with count 100.
    Rng rng(20240601);
    // Fetched once outside the loop, so every picture row holds this same QByteArray.
    const QByteArray picture = samplePicture();
    QList<QVariantList> rows;
    rows.reserve(count);
    // Row i gets ID i + 1. It carries the picture when i is a multiple of ten, which gives IDs 1,
    // 11, 21 and so on.
    for (int i = 0; i < count; ++i) {
        const Place &place = places[size_t(rng.below(int(places.size())))];
        const QString first = rng.pick(firstNames);
        const QString last = rng.pick(lastNames);
        QVariantList row;
        row.reserve(21);
        // Streams 21 values in contactFields order. Each chance() draw decides whether an optional
        // column holds text or an invalid QVariant for Null. Address reads like "4127 Maple
        // Court", and ZipCode is the place's prefix plus two digits.
        row << (i + 1)                                                         // ID
            << last << first                                                   // LastName, FirstName
            << (rng.chance(40) ? QVariant(rng.pick(firstNames)) : QVariant())  // MiddleName
            << rng.pick(salutations)                                           // Salutation
            << QStringLiteral("%1 %2 %3").arg(QString::number(1 + rng.below(9899)), rng.pick(streets), rng.pick(streetKinds))
            << (rng.chance(15) ? QVariant(QStringLiteral("Apt. %1").arg(1 + rng.below(40))) : QVariant())
            << QString::fromLatin1(place.city) << QString::fromLatin1(place.state)
            << (QLatin1String(place.zipPrefix) + digits(rng, 2))               // ZipCode
            << phone(rng, place)                                               // Phone1
            << (rng.chance(50) ? QVariant(phone(rng, place)) : QVariant())     // Phone2
            << email(rng, first, last)                                         // Email1
            << (rng.chance(25) ? QVariant(email(rng, last, first)) : QVariant()) // Email2
            << comment(rng, place)                                             // Comments
            << (i % 10 == 0 ? QVariant(picture) : QVariant())                  // Picture
            << stamp(rng)                                                      // LastUpdated
            << rng.chance(30) << rng.chance(10) << rng.chance(60) << rng.chance(20);
        rows << row;
    }
    return rows;
}

QDate shownDay()
{
    // The day is fixed rather than taken from the clock, so the generated appointments and the
    // planner benchmarks agree on it on every run.
    return QDate(2026, 3, 2);
}

void writeAppointments(const QString &path, int count)
{
    static const QStringList titles = {"Dentist", "Lunch", "Call the bank", "Team meeting",
                                       "Gym", "Piano lesson", "School run", "Plumber",
                                       "Haircut", "Book club", "Café with Zoë", "Review"};
    // This seed is separate from the contact and note generators, so each table draws its own
    // sequence.
    Rng rng(20240602);
    ClientDataSet table;
    table.setFieldDefs(layouts::appointments());
    table.createDataSet();
    for (int i = 0; i < count; ++i) {
        // The first eight appointments fall on shownDay at 08:00, 09:00 and so on up to 15:00. The
        // rest fall 1 to 730 days later, starting between 07:00 and 18:45 on quarter hours.
        const QDate day = i < 8 ? shownDay() : shownDay().addDays(1 + rng.below(730));
        const QTime begin = i < 8 ? QTime(8 + i, 0) : QTime(7 + rng.below(12), 15 * rng.below(4));
        // Lengths run from 15 to 120 minutes in 15-minute steps. The latest start, 18:45, ends at
        // 20:45, so the end never wraps past midnight.
        const QTime end = begin.addSecs(60 * (15 + 15 * rng.below(8)));
        // Date and DispDate get the same text, formatted by DateTimeText.
        const QString date = DateTimeText::dateText(day);
        table.append();
        // Values are set by position in layouts::appointments(); positions not set here stay
        // empty.
        table.setValue(1, date);                                   // Date
        table.setValue(2, date);                                   // DispDate
        table.setValue(3, DateTimeText::timeText(begin));          // BTime
        table.setValue(4, DateTimeText::timeText(end));            // ETime
        table.setValue(5, rng.pick(titles));                       // EventDescription
        // About 40 percent of appointments get an Event text.
        if (rng.chance(40))
            table.setValue(6, QStringLiteral("Remember item %1.").arg(i)); // Event
        table.setValue(11, stamp(rng));                            // LastUpdated
        table.post();
    }
    table.saveToFile(path);
}

void writeNotes(const QString &path, int count)
{
    Rng rng(20240603);
    ClientDataSet table;
    table.setFieldDefs(layouts::notes());
    table.createDataSet();
    for (int i = 0; i < count; ++i) {
        const Place &place = places[size_t(rng.below(int(places.size())))];
        table.append();
        // The number is zero-padded to five digits, so i = 6 gives "Note 00007" and names sort in
        // creation order as text.
        table.setValue(1, QStringLiteral("Note %1").arg(i + 1, 5, 10, QLatin1Char('0'))); // NoteName
        table.setValue(2, QStringLiteral("About %1").arg(QString::fromLatin1(place.city)));
        table.setValue(3, comment(rng, place));                    // Note
        table.setValue(8, stamp(rng));                             // LastUpdated
        table.post();
    }
    table.saveToFile(path);
}

void fillTable(ClientDataSet &table, const QList<QVariantList> &rows)
{
    // The rows must follow contactFields() position by position, because values are written by
    // index.
    table.setFieldDefs(contactFields());
    table.createDataSet();
    for (const QVariantList &row : rows) {
        table.append();
        for (int pos = 1; pos < row.size(); ++pos) // the table numbers the ID
            table.setValue(pos, row[pos]);
        table.post();
    }
    // Leaves the cursor on the first record after the last post.
    table.first();
}

} // namespace quillet::bench
