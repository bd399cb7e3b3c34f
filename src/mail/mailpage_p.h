#pragma once
// Inside the e-mail page: its mail objects and the busy state of a running command.

#include "mailpage.h"
#include "mimemessage.h"
#include "pop3client.h"
#include "smtpsender.h"

#include "errordisplay.h"

struct MailPage::Clients {
    quillet::Pop3Client POP;
    quillet::MailMessage Msg;
    quillet::SmtpSender SMTP;
};

// While alive: the hourglass on the main window, the e-mail panel and the message list,
// the busy indicator running and MAILBUSY_FLG set. Everything is restored on leaving,
// also after an error.
class MailPage::MailBusy {
public:
    // cancellable: the cancel button stays enabled and reads "Cancel" meanwhile.
    explicit MailBusy(MailPage &page, bool cancellable = false);
    ~MailBusy();
    MailBusy(const MailBusy &) = delete;
    MailBusy &operator=(const MailBusy &) = delete;

private:
    MailPage &m_page;
    bool m_cancellable;
    QString m_caption; // the cancel button's caption before
    quillet::BusyCursor m_cursor;
};
