// The current mail account, the account combo, and where account passwords are kept.

#include "mailvars.h"
#include "passwordstore.h"
#include "pemmo1.h"
#include "scrambler.h"

#include "ui_TPemmo1.h"

#include "errordisplay.h"

#include <QComboBox>

QString POP_SERVER;
qint32 POP_PORT = 0;
QString POP_USER;
QString POP_PASSWORD;
QString SMTP_SERVER;
qint32 SMTP_PORT = 0;
QString SMTP_USER;
QString SMTP_PASSWORD;
qint32 SMTP_AUTHTYPE = 0;

using quillet::PasswordKind;

namespace {
// Column positions in EMailCfg.cds.
enum AccountColumn {
    acAccountName = 0,
    acPOPServer = 1,
    acPOPPort = 2,
    acPOPAccount = 3,
    acPOPPassword = 4,
    acEMailAddress = 5,
    acSMTPServer = 6,
    acSMTPPort = 7,
    acSMTPType = 8,
    acSMTPAccount = 9,
    acSMTPPassword = 10,
};

PasswordKind kindOf(bool smtp) { return smtp ? PasswordKind::Smtp : PasswordKind::Pop; }
} // namespace

void TPemmo1::GetConfigRecord(const QString &accountName)
{
    m_state.SKIP_FLG = true;
    // Cleared however the look-up ends.
    struct ClearSkip {
        TPemmo1 *w;
        ~ClearSkip() { w->state().SKIP_FLG = false; }
    } clearSkip{this};
    SMTP_AUTHTYPE = 1;
    quillet::ClientDataSet *t = m_store.ClientDataSet4;
    if (!t->locate(QStringLiteral("AccountName"), {accountName}))
        return;
    POP_SERVER = t->text(acPOPServer);
    POP_PORT = t->isNull(acPOPPort) ? 0 : t->value(acPOPPort).toInt();
    POP_USER = t->text(acPOPAccount);
    const QString name = t->text(acAccountName);
    // An account without a saved password leaves the current one as it was.
    const QString pop = AccountPassword(name, false, t->text(acPOPPassword));
    if (!pop.isEmpty())
        POP_PASSWORD = pop;
    SMTP_SERVER = t->text(acSMTPServer);
    SMTP_PORT = t->isNull(acSMTPPort) ? 0 : t->value(acSMTPPort).toInt();
    SMTP_USER = t->text(acSMTPAccount);
    const QString smtp = AccountPassword(name, true, t->text(acSMTPPassword));
    if (!smtp.isEmpty())
        SMTP_PASSWORD = smtp;
    const QString type = t->text(acSMTPType);
    if (type == QLatin1String("None"))
        SMTP_AUTHTYPE = 0;
    else if (type == QLatin1String("Simple Login"))
        SMTP_AUTHTYPE = 1;
    m_state.FROM_EMAIL = t->text(acEMailAddress);
}

void TPemmo1::CMBEMAILChange()
{
    QComboBox *combo = ui->CMBEMAIL;
    if (combo->count() == 0 || m_state.SKIP_FLG)
        return;
    const QString name = combo->currentText().trimmed();
    if (!name.isEmpty())
        GetConfigRecord(name);
}

void TPemmo1::connectAccounts()
{
    connect(ui->CMBEMAIL, &QComboBox::currentIndexChanged, this,
            [this] { quillet::guarded(this, [this] { CMBEMAILChange(); }); });
}

// ---- password tables ---------------------------------------------------------------------

void TPemmo1::InitArr()
{
    m_state.ALPHA_ARR = quillet::plainPasswordAlphabet();
    m_state.ALPHCNV_ARR = quillet::substitutedPasswordAlphabet();
}

QString TPemmo1::ConvertPassword(const QString &text) const
{
    return quillet::substitutePassword(text, m_state.ALPHA_ARR, m_state.ALPHCNV_ARR);
}

QString TPemmo1::UnConvertPassword(const QString &text) const
{
    return quillet::substitutePassword(text, m_state.ALPHCNV_ARR, m_state.ALPHA_ARR);
}

// ---- where passwords are kept --------------------------------------------------------------
//
// The plain passwords live in the secret store under the account's name. The password
// columns of EMailCfg.cds are always left empty by a post; text found in them can only be
// the scrambled form an account received from a peer brought with it (or a file written
// by an older copy), which is moved into the secret store at the record's next post.

QString TPemmo1::AccountPassword(const QString &accountName, bool smtp, const QString &column) const
{
    QString stored;
    try {
        stored = quillet::passwordStore().read(quillet::passwordKey(accountName, kindOf(smtp)));
    } catch (const std::exception &e) {
        // A store that refuses (access denied) must not stop loading the account.
        quillet::showError(Pemmo1, QString::fromUtf8(e.what()));
    }
    if (!stored.isEmpty())
        return stored;
    return UnConvertPassword(column);
}

QString TPemmo1::ScrambledAccountPassword(const QString &accountName, bool smtp) const
{
    return ConvertPassword(
        quillet::passwordStore().read(quillet::passwordKey(accountName, kindOf(smtp))));
}

void TPemmo1::StoreAccountPasswords(quillet::ClientDataSet &ds)
{
    const QString name = ds.text(acAccountName);
    const struct {
        int column;
        const QString &current;
        PasswordKind kind;
    } steps[] = {{acPOPPassword, POP_PASSWORD, PasswordKind::Pop},
                 {acSMTPPassword, SMTP_PASSWORD, PasswordKind::Smtp}};
    for (const auto &step : steps) {
        const QString column = ds.text(step.column);
        QString plain;
        if (!column.isEmpty())
            // A password the record brought with it (from a peer) stays its own.
            plain = UnConvertPassword(column);
        else if (!step.current.trimmed().isEmpty())
            // The current account's password, as held (not trimmed).
            plain = step.current;
        if (!plain.isEmpty())
            quillet::passwordStore().write(quillet::passwordKey(name, step.kind), plain);
        if (!ds.isNull(step.column))
            ds.setValue(step.column, QVariant());
    }
}

