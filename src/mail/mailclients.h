#pragma once
// The main window's mail objects: the POP3 session, the message shared by reading and
// composing, and the SMTP client.

#include "mimemessage.h"
#include "errordisplay.h"
#include "pemmo1.h"
#include "pop3client.h"
#include "smtpsender.h"

struct TPemmo1::MailClients {
    quillet::Pop3Client POP;
    quillet::MailMessage Msg;
    quillet::SmtpSender SMTP;
};

namespace quillet {

// While alive: the hourglass on the main window, the e-mail panel and the message list,
// the busy indicator running and MAILBUSY_FLG set. Everything is restored on leaving,
// also after an error.
class MailBusy {
public:
    explicit MailBusy(TPemmo1 *w);
    ~MailBusy();
    MailBusy(const MailBusy &) = delete;
    MailBusy &operator=(const MailBusy &) = delete;

private:
    TPemmo1 *m_w;
    BusyCursor m_cursor;
};

} // namespace quillet
