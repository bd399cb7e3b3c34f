// The current mail account, the account combo, and where account passwords are kept.

#include "mailpage.h"

#include "appsettings.h"
#include "mailaccounts.h"
#include "scrambler.h"
#include "store.h"

#include "errordisplay.h"

#include <QComboBox>

void MailPage::GetConfigRecord(const QString &accountName)
{
    m_state.SKIP_FLG = true;
    // Cleared however the look-up ends.
    struct ClearSkip {
        quillet::AppState &state;
        ~ClearSkip() { state.SKIP_FLG = false; }
    } clearSkip{m_state};
    try {
        quillet::movePasswordsOutOfFile(*m_store.ClientDataSet4);
    } catch (const std::exception &e) {
        // A secret store that refuses must not stop loading the account.
        quillet::showError(m_w.window, QString::fromUtf8(e.what()));
    }
    if (quillet::loadAccount(*m_store.ClientDataSet4, m_state, accountName,
                         [this](const QString &name, bool smtp, const QString &column) {
                             return AccountPassword(name, smtp, column);
                         }))
        m_currentAccount = accountName;
}

void MailPage::CMBEMAILChange()
{
    QComboBox *combo = m_w.CMBEMAIL;
    if (combo->count() == 0 || m_state.SKIP_FLG)
        return;
    const QString name = combo->currentText().trimmed();
    if (!name.isEmpty())
        GetConfigRecord(name);
}

// ---- password tables ---------------------------------------------------------------------

void MailPage::InitArr()
{
    m_state.ALPHA_ARR = quillet::plainPasswordAlphabet();
    m_state.ALPHCNV_ARR = quillet::substitutedPasswordAlphabet();
}

QString MailPage::ConvertPassword(const QString &text) const
{
    return quillet::convertPassword(m_state, text);
}

QString MailPage::UnConvertPassword(const QString &text) const
{
    return quillet::unconvertPassword(m_state, text);
}

// ---- where passwords are kept --------------------------------------------------------------

QString MailPage::AccountPassword(const QString &accountName, bool smtp, const QString &column) const
{
    // Settings that cannot be read hide the folder identity the stored passwords are kept
    // under: that was said at start, and a password that is needed is asked for.
    using quillet::AppSettings;
    if (const auto settings = m_state.settings.fileState();
        settings == AppSettings::FileState::Unreadable || settings == AppSettings::FileState::Damaged)
        return quillet::unconvertPassword(m_state, column);
    try {
        return quillet::accountPassword(m_passwords, m_state, accountName, smtp, column);
    } catch (const std::exception &e) {
        // A store that refuses (access denied) must not stop loading the account.
        quillet::showError(m_w.window, QString::fromUtf8(e.what()));
    }
    return quillet::unconvertPassword(m_state, column);
}

QString MailPage::ScrambledAccountPassword(const QString &accountName, bool smtp) const
{
    return quillet::scrambledAccountPassword(m_passwords, m_state, accountName, smtp);
}

void MailPage::StoreAccountPasswords(quillet::ClientDataSet &ds)
{
    quillet::storeAccountPasswords(ds, m_state, m_passwords);
}
