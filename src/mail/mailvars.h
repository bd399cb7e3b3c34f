#pragma once
// The current mail account: what receiving and sending use. Filled when an account
// becomes current (GetConfigRecord) and by the set-up window.

#include <QString>

extern QString POP_SERVER;
extern qint32 POP_PORT;
extern QString POP_USER;
extern QString POP_PASSWORD;
extern QString SMTP_SERVER;
extern qint32 SMTP_PORT;
extern QString SMTP_USER;
extern QString SMTP_PASSWORD;
extern qint32 SMTP_AUTHTYPE; // 0 none, 1 user name and password, -1 nothing chosen
