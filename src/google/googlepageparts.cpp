/*
 * Small helpers shared by the share page's Google areas. They read one record by ID through a
 * second cursor and collect the IDs of ticked rows. They also check and apply the Google settings
 * before a sign-in, and run a one-shot callback on a token test.
 */
#include "googlepageparts.h"

#include "errordisplay.h"
#include "googlemapping.h"
#include "googlesettings.h"

#include <QTreeWidget>

namespace quillet::google::parts {

QVariantMap recordOf(SecondCursor &cursor, const QVariant &id)
{
    // The record is read only when find succeeds. A non-numeric id becomes 0 through toInt().
    return cursor.find(id.toInt()) ? currentRecord(cursor.table()) : QVariantMap();
}

QVariantList tickedIds(const QTreeWidget *tree)
{
    QVariantList ids;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        // Only top-level items in column 0 are looked at. Children and other columns are ignored.
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, IdRole);
    }
    return ids;
}

bool settingsReady(const AppSettings &settings, QWidget *window, QWidget *button)
{
    const QString problems = GoogleSettings::fromAppSettings(settings).problems();
    if (problems.isEmpty())
        return true;
    button->setToolTip(problems);
    quillet::showError(window, problems);
    return false;
}

void applySettings(const AppSettings &settings, GoogleService &service, const GoogleAuth::Browser &browser)
{
    service.setSettings(GoogleSettings::fromAppSettings(settings));
    service.auth().setBrowser(browser);
}

void testTokensThen(QObject *context, GoogleService &service, std::function<void(bool)> then)
{
    // The connection sits in a shared pointer so the lambda can disconnect itself on the first
    // tokensTested, and `then` runs only once. If context is destroyed first, `then` never runs.
    auto tested = std::make_shared<QMetaObject::Connection>();
    *tested = QObject::connect(&service, &GoogleService::tokensTested, context, [tested, then](bool valid) {
        QObject::disconnect(*tested);
        then(valid);
    });
    service.TestTokens();
}

} // namespace quillet::google::parts
